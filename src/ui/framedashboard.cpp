/*
 * Tracking dashboard: a ring chart and three rows (delivered, in transit, entered into the system)
 * with counts and percentages. The figures come from calcolaRiepilogoTracking over
 * listBeanSpedizioneTutti and today's date. The ring is a three-slice QPieSeries whose values are
 * the summary's degrees; a white circle on top holds the total. Clicking a slice, a row's icon or
 * a row's title calls ContestoTracking::MostraDettaglioTracking with the matching entry of the
 * detail page's state filter. The widgets show zeros and a full grey ring until
 * AggiornaInterfacciaUtente is called.
 */
#include "ui/framedashboard.h"

#include "tracking/coloritracking.h"
#include "ui/frametracking.h"
#include "ui/iconetracking.h"

#include <QChart>
#include <QChartView>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace {

// The white circle over the pie's centre that makes it a ring, with the total.
class CerchioCentrale final : public QWidget {
public:
    explicit CerchioCentrale(QWidget* parent) : QWidget(parent)
    {
        // Mouse events pass through to the chart view underneath, so the circle never swallows
        // clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(186, 186);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(rect());
    }
};

// The entries of the detail page's state filter.
enum VoceFiltro { VoceInserite = 1, VoceInTransito = 2, VoceConsegnate = 3 };

} // namespace

TFrameDashboard::TFrameDashboard(ContestoTracking& contesto, QWidget* parent) : QWidget(parent), m_contesto(contesto)
{
    setObjectName(QStringLiteral("FrameDashboard"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    serie = new QPieSeries;
    // Start and end are 360° apart, so the three slices always fill a whole circle.
    serie->setPieStartAngle(90);
    serie->setPieEndAngle(90 + 360);
    serie->setPieSize(1.0);
    // Slice order is fixed: delivered, in transit, entered. gradi() must fill them in this order,
    // and Chart1ClickSeries maps indices the same way.
    const uint32_t colori[3] = {ColoriTracking::kVerdeChiaro, ColoriTracking::kBlu, ColoriTracking::kGrigioChiaro};
    for (int i = 0; i < 3; ++i) {
        // Starts with the grey slice at 360 and the others at 0, so an empty dashboard shows a
        // full grey ring.
        auto* fetta = serie->append(QString(), i == 2 ? 360.0 : 0.0);
        fetta->setColor(QColor::fromRgba(colori[i]));
        // The border takes the fill colour so no outline shows between slices.
        fetta->setBorderColor(QColor::fromRgba(colori[i]));
        fetta->setLabelVisible(false);
    }
    chart->addSeries(serie);
    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setFixedSize(300, 300);
    Chart1->setFrameShape(QFrame::NoFrame);
    Chart1->setStyleSheet(QStringLiteral("background: transparent"));

    auto* cerchio = new CerchioCentrale(Chart1);
    // (300 − 186) / 2 = 57 centres the circle in the fixed 300 px view.
    cerchio->move((300 - 186) / 2, (300 - 186) / 2);
    LabelNumeroSpedizioniTotali = new QLabel(QStringLiteral("0"), cerchio);
    LabelNumeroSpedizioniTotali->setObjectName(QStringLiteral("LabelNumeroSpedizioniTotali"));
    LabelNumeroSpedizioniTotali->setAlignment(Qt::AlignCenter);
    QFont grande = LabelNumeroSpedizioniTotali->font();
    grande.setPointSizeF(grande.pointSizeF() * 2.6);
    grande.setBold(true);
    LabelNumeroSpedizioniTotali->setFont(grande);
    auto* totali = new QLabel(QStringLiteral("spedizioni totali"), cerchio);
    totali->setAlignment(Qt::AlignCenter);
    auto* lc = new QVBoxLayout(cerchio);
    lc->addStretch(1);
    lc->addWidget(LabelNumeroSpedizioniTotali);
    lc->addWidget(totali);
    lc->addStretch(1);

    auto* righe = new QGridLayout;
    righe->setHorizontalSpacing(14);
    righe->setVerticalSpacing(4);
    QFont titolo = font();
    titolo.setPointSizeF(titolo.pointSizeF() * 1.3);
    titolo.setBold(true);
    QFont percentuale = font();
    percentuale.setPointSizeF(percentuale.pointSizeF() * 2.2);
    // Each state takes two grid rows. The icon and the percentage span both rows, with the title
    // above the count. The event filter on the icon and the title makes them clickable.
    auto riga = [&](int n, const QIcon& icona, const char* nomeImmagine, QLabel*& immagine, const QString& testoTitolo,
                    const char* nomeTitolo, QLabel*& labelTitolo, const QString& conteggio, const char* nomeConteggio,
                    QLabel*& labelConteggio, const char* nomePercentuale, QLabel*& labelPercentuale) {
        immagine = new QLabel(this);
        immagine->setObjectName(QLatin1String(nomeImmagine));
        immagine->setPixmap(icona.pixmap(QSize(32, 32)));
        immagine->setCursor(Qt::PointingHandCursor);
        labelTitolo = new QLabel(testoTitolo, this);
        labelTitolo->setObjectName(QLatin1String(nomeTitolo));
        labelTitolo->setFont(titolo);
        labelTitolo->setCursor(Qt::PointingHandCursor);
        labelConteggio = new QLabel(conteggio, this);
        labelConteggio->setObjectName(QLatin1String(nomeConteggio));
        labelPercentuale = new QLabel(QStringLiteral("0%"), this);
        labelPercentuale->setObjectName(QLatin1String(nomePercentuale));
        labelPercentuale->setFont(percentuale);
        labelPercentuale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Width for "100%" plus 8 px, so the percentages stay aligned and the layout does not
        // shift as values change.
        labelPercentuale->setMinimumWidth(QFontMetrics(percentuale).horizontalAdvance(QStringLiteral("100%")) + 8);
        righe->addWidget(immagine, 2 * n, 0, 2, 1, Qt::AlignVCenter);
        righe->addWidget(labelTitolo, 2 * n, 1, Qt::AlignBottom);
        righe->addWidget(labelConteggio, 2 * n + 1, 1, Qt::AlignTop);
        righe->addWidget(labelPercentuale, 2 * n, 2, 2, 1);
        righe->setRowMinimumHeight(2 * n + 1, 28);
        immagine->installEventFilter(this);
        labelTitolo->installEventFilter(this);
    };
    riga(0, IconeTracking::consegnate(), "ImageSpedizioniConsegnate", ImageSpedizioniConsegnate,
         QStringLiteral("Consegnate"), "LabelSpedizioniConsegnate", LabelSpedizioniConsegnate,
         QStringLiteral("0 spedizioni consegnate"), "LabelNumeroSpedizioniConsegnate", LabelNumeroSpedizioniConsegnate,
         "LabelPercentualeSpedizioniConsegnate", LabelPercentualeSpedizioniConsegnate);
    riga(1, IconeTracking::inTransito(), "ImageSpedizioniInTransito", ImageSpedizioniInTransito,
         QStringLiteral("In transito"), "LabelSpedizioniInTransito", LabelSpedizioniInTransito,
         QStringLiteral("0 spedizioni in transito"), "LabelNumeroSpedizioniInTransito", LabelNumeroSpedizioniInTransito,
         "LabelPercentualeSpedizioniInTransito", LabelPercentualeSpedizioniInTransito);
    riga(2, IconeTracking::inseriteASistema(), "ImageSpedizioniInseriteASistema", ImageSpedizioniInseriteASistema,
         QStringLiteral("Inserite a sistema"), "LabelSpedizioniInserite", LabelSpedizioniInserite,
         QStringLiteral("0 spedizioni inserite a sistema"), "LabelNumeroSpedizioniInseriteASistema",
         LabelNumeroSpedizioniInseriteASistema, "LabelPercentualeSpedizioniInseriteASistema",
         LabelPercentualeSpedizioniInseriteASistema);

    auto* centro = new QHBoxLayout;
    centro->addStretch(1);
    centro->addWidget(Chart1);
    centro->addSpacing(40);
    centro->addLayout(righe);
    centro->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(centro);
    layout->addStretch(2);

    // The clicked slice's index in the series selects the state.
    connect(serie, &QPieSeries::clicked, this, [this](QPieSlice* fetta) { Chart1ClickSeries(serie->slices().indexOf(fetta)); });
}

void TFrameDashboard::AggiornaInterfacciaUtente()
{
    // The summary is kept in m_riepilogo, and each call recomputes it against the current date.
    m_riepilogo = calcolaRiepilogoTracking(listBeanSpedizioneTutti, QDate::currentDate());
    const RiepilogoTracking& r = m_riepilogo;
    LabelNumeroSpedizioniConsegnate->setText(QStringLiteral("%1 spedizioni consegnate").arg(r.consegnate));
    LabelNumeroSpedizioniInTransito->setText(QStringLiteral("%1 spedizioni in transito").arg(r.inTransito));
    LabelNumeroSpedizioniInseriteASistema->setText(
        QStringLiteral("%1 spedizioni inserite a sistema").arg(r.inseriteASistema));
    LabelNumeroSpedizioniTotali->setText(QString::number(r.totale));
    // With no shipments the percentage labels are left blank rather than showing 0%.
    const bool conDati = r.totale > 0;
    LabelPercentualeSpedizioniConsegnate->setText(conDati ? QStringLiteral("%1%").arg(r.percentualeConsegnate) : QString());
    LabelPercentualeSpedizioniInTransito->setText(conDati ? QStringLiteral("%1%").arg(r.percentualeInTransito) : QString());
    LabelPercentualeSpedizioniInseriteASistema->setText(
        conDati ? QStringLiteral("%1%").arg(r.percentualeInseriteASistema) : QString());
    const auto gradi = r.gradi();
    const QList<QPieSlice*> fette = serie->slices();
    // The bound on fette.size() guards against a series with fewer than three slices.
    for (int i = 0; i < 3 && i < fette.size(); ++i)
        fette[i]->setValue(gradi[size_t(i)]);
}

void TFrameDashboard::MostraSpedizioniConsegnate()
{
    m_contesto.MostraDettaglioTracking(VoceConsegnate);
}

void TFrameDashboard::MostraSpedizioniInTransito()
{
    m_contesto.MostraDettaglioTracking(VoceInTransito);
}

void TFrameDashboard::MostraSpedizioniInseriteASistema()
{
    m_contesto.MostraDettaglioTracking(VoceInserite);
}

// Slice indices 0, 1 and 2 map to filter entries 3, 2 and 1. Any other index asks for the detail
// page with no state entry (-1).
void TFrameDashboard::Chart1ClickSeries(int indice)
{
    switch (indice) {
    case 0: MostraSpedizioniConsegnate(); break;
    case 1: MostraSpedizioniInTransito(); break;
    case 2: MostraSpedizioniInseriteASistema(); break;
    default: m_contesto.MostraDettaglioTracking(-1); break;
    }
}

// Objects that are not labels go to the base class. Enter and Leave underline only the three
// titles; the icons only change the cursor.
bool TFrameDashboard::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QWidget::eventFilter(watched, event);
    const bool titolo =
        label == LabelSpedizioniConsegnate || label == LabelSpedizioniInTransito || label == LabelSpedizioniInserite;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        if (titolo) {
            QFont f = label->font();
            f.setUnderline(event->type() == QEvent::Enter);
            label->setFont(f);
        }
        break;
    case QEvent::MouseButtonRelease:
        // Counts only a left release inside the label, so pressing and dragging off the label
        // cancels the click.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            break;
        if (label == LabelSpedizioniConsegnate || label == ImageSpedizioniConsegnate)
            MostraSpedizioniConsegnate();
        else if (label == LabelSpedizioniInTransito || label == ImageSpedizioniInTransito)
            MostraSpedizioniInTransito();
        else if (label == LabelSpedizioniInserite || label == ImageSpedizioniInseriteASistema)
            MostraSpedizioniInseriteASistema();
        // Returns true so the label does not handle the release itself.
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
