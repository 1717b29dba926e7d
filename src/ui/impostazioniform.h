#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The settings dialog: label and manifest formats, the label archive folder,
// the thermal printer, the default customer code and the password.
class TImpostazioniForm final : public QDialog {
    Q_OBJECT

public:
    // consenteZpl10x10: the customer may use the 10x10 thermal format.
    explicit TImpostazioniForm(bool consenteZpl10x10, QWidget* parent = nullptr);

    void CaricaParametri();
    void BtnSalvaModificheClick();
    void BtnAnnullaClick();
    void EditPathArchivioEtichetteDblClick();

    QTabWidget* TabControl;
    QComboBox* ComboBoxFormatoStampaEtichette;
    QLineEdit* EditPathArchivioEtichette;
    QComboBox* ComboBoxFormatoStampaManifest;
    QLineEdit* EditUrlStampanteZpl;
    QCheckBox* CheckBoxVerificaEtichette;
    QLineEdit* EditCodiceClienteDefault;
    QLineEdit* EditUsername;
    QLineEdit* EditPasswordCorrente;
    QLineEdit* EditNuovaPassword;
    QLineEdit* EditConfermaPassword;
    QPushButton* BtnAnnulla;
    QPushButton* BtnSalva;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_consenteZpl10x10;
};

void MostraImpostazioni(QWidget* parent);
