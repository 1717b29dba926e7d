#pragma once

#include "model/beanvisit.h"

#include <QString>

#include <memory>

// Credentials sent with every call: the password travels as its MD5 digest
// (32 lower-case hex digits), never as typed.
class TBeanAutenticazione {
public:
    static constexpr const char* className = "TBeanAutenticazione";

    QString username;
    QString password;
    QString accessKey;

    std::unique_ptr<TBeanAutenticazione> clone() const { return std::make_unique<TBeanAutenticazione>(*this); }

    void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }
    void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }

    template <class V> void visit(V& v)
    {
        v.field("username", username);
        v.field("password", password);
        v.field("accessKey", accessKey);
    }
};

// MD5 of the UTF-8 bytes, as 32 lower-case hexadecimal digits.
QString md5Hex(const QString& text);
