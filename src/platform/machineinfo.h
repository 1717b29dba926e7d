#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace platform {

// The operating system's name and a serial number that identifies this
// installation, read from os-release and the machine id.
struct ProductInfo {
    QString productName;
    QString productId;
};

struct ProductInfoSource {
    QString osReleasePath = QStringLiteral("/etc/os-release");
    QString machineIdPath = QStringLiteral("/etc/machine-id");
};

class ProductInfoError : public std::exception {
public:
    // Whether the sources could not be opened at all, as opposed to a failure
    // while reading them.
    ProductInfoError(bool notOpened, QString message) : m_notOpened(notOpened), m_message(std::move(message)) {}
    bool notOpened() const { return m_notOpened; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "product info"; }

private:
    bool m_notOpened;
    QString m_message;
};

// PRETTY_NAME of os-release, and the machine id in its application-specific
// form (an HMAC-SHA256 keyed by the machine id, as systemd recommends): the
// raw machine id must not leave the computer. Throws ProductInfoError.
ProductInfo readProductInfo(const ProductInfoSource& source = {});

// The environment variable COMPUTERNAME when set, otherwise the host name.
QString computerName();

} // namespace platform
