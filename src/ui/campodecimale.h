#pragma once

#include "foundation/formato.h"

#include <QLineEdit>

// A decimal box of the order forms. It takes the text as the operator types
// or pastes it: "," and "." (the numeric keypad's key too) are both the
// decimal separator, nothing is taken for a thousands separator. The text is
// read when the form saves, against the field's caption, range and decimals,
// so that a text that is not one number is refused with a message naming the
// field instead of being guessed. A value the operator did not touch comes
// back exactly as it was given, whatever its decimals.
class TCampoDecimale final : public QLineEdit {
    Q_OBJECT

public:
    TCampoDecimale(const CvlFormato::CampoDecimale& campo, const QString& nomeOggetto, QWidget* parent);

    // Shows the value as it is written ("0,04", "1250,5").
    void setValore(double valore);
    // The value: the one given when the text is unchanged, otherwise the text read.
    bool leggi(double& valore, QString& errore) const;
    // The value read, or the last value given when the text is no number.
    double value() const;
    const CvlFormato::CampoDecimale& campo() const { return m_campo; }
    // Marks the box while its text cannot be saved, with the reason as its tip.
    void segnala();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:

    CvlFormato::CampoDecimale m_campo;
    double m_valore = 0;
    QString m_testoValore;
};
