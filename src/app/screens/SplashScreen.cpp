/*
 * Start-up window that reports progress through the `Progression` interface. The constructor
 * builds a fixed 411×200 frameless, stay-on-top window holding the drawn logo, a loading line, a
 * progress bar and a progress label, centred on the primary screen. The `Progression` methods then
 * forward texts and bar values to those two widgets, and `traiterEvenements` lets pending events,
 * repaints included, run while start-up work keeps control.
 */
#include "app/screens/SplashScreen.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace velorin {

namespace {
// The product logo: a little house with a lit window, and the program's name.
class Logo : public QWidget {
public:
    // The fixed height holds what `paintEvent` draws: the house ends at y 66 (top 14 plus 52), and
    // the subtitle box runs from y 44 to 66.
    explicit Logo(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(78);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Every shape is placed from this 52×52 square. The roof spans it plus 6 px on each side
        // over its top 22 px, the wall fills y 36 to 66, and two rectangles inside it make a
        // window and a door that reaches the ground line at y 66.
        const QRectF maison(16, 14, 52, 52);
        QPainterPath toit;
        toit.moveTo(maison.left() - 6, maison.top() + 22);
        toit.lineTo(maison.center().x(), maison.top());
        toit.lineTo(maison.right() + 6, maison.top() + 22);
        toit.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xB2, 0x3A, 0x2E));
        p.drawPath(toit);
        p.setBrush(QColor(0xF3, 0xE3, 0xC3));
        p.drawRect(QRectF(maison.left(), maison.top() + 22, maison.width(), 30));
        p.setBrush(QColor(0xFC, 0xCE, 0x45));
        p.drawRect(QRectF(maison.left() + 9, maison.top() + 29, 12, 10));
        p.setBrush(QColor(0x47, 0x5C, 0xEF));
        p.drawRect(QRectF(maison.left() + 30, maison.top() + 32, 12, 20));

        QFont titre = font();
        titre.setPointSize(22);
        titre.setBold(true);
        p.setFont(titre);
        p.setPen(QColor(0x2B, 0x3A, 0x67));
        // The name starts at x 90, right of the roof's edge at x 74 (68 plus 6). The width follows
        // the widget's width minus 96, so the box grows with the window.
        p.drawText(QRectF(90, 6, width() - 96, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velorin"));
        QFont sousTitre = font();
        sousTitre.setPointSize(10);
        p.setFont(sousTitre);
        p.setPen(QColor(0x47, 0x5C, 0xEF));
        // The subtitle is read from the application's display name at each paint.
        p.drawText(QRectF(92, 44, width() - 96, 22), Qt::AlignLeft | Qt::AlignVCenter,
            QGuiApplication::applicationDisplayName());
    }
};
} // namespace

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSplashScreen"));
    setFixedSize(411, 200);
    setAutoFillBackground(true);
    QPalette fond = palette();
    fond.setColor(QPalette::Window, Qt::white);
    setPalette(fond);

    auto* cadre = new QFrame(this);
    cadre->setFrameShape(QFrame::Box);
    // The border is drawn by the style sheet on the inner frame. The outer layout below has zero
    // margins, so that frame fills the whole window.
    cadre->setStyleSheet(QStringLiteral("QFrame#cadre { border: 1px solid #8A9BC4; background: white; }"));
    cadre->setObjectName(QStringLiteral("cadre"));
    auto* externe = new QVBoxLayout(this);
    externe->setContentsMargins(0, 0, 0, 0);
    externe->addWidget(cadre);

    auto* disposition = new QVBoxLayout(cadre);
    disposition->setContentsMargins(14, 10, 14, 12);
    disposition->addWidget(new Logo(cadre));
    auto* chargement = new QLabel(QStringLiteral("Chargement en cours, veuillez patienter......"), cadre);
    QFont gras = chargement->font();
    gras.setBold(true);
    chargement->setFont(gras);
    disposition->addWidget(chargement);
    barreProg_ = new QProgressBar(cadre);
    barreProg_->setObjectName(QStringLiteral("BarreProg"));
    // The bar starts on 0–100 until a caller sets its own maximum through `setMaximum`.
    barreProg_->setRange(0, 100);
    barreProg_->setValue(0);
    barreProg_->setTextVisible(false);
    barreProg_->setFixedHeight(16);
    disposition->addWidget(barreProg_);
    lbProgression_ = new QLabel(cadre);
    lbProgression_->setObjectName(QStringLiteral("lbProgression"));
    disposition->addWidget(lbProgression_);

    // The window is centred by subtracting its own centre from the available area's centre. For
    // example, an area of 1920×1040 has centre (960, 520); minus (205, 99) for a 411×200
    // rectangle, that puts the top-left at (755, 421). Without a primary screen the window stays
    // where it was created.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
}

void TSplashScreen::setLibelle(const QString& texte)
{
    lbProgression_->setText(texte);
    // `repaint()` draws the label now rather than queueing an update, since start-up work may not
    // return to the event loop before its next step.
    lbProgression_->repaint();
}

void TSplashScreen::setMaximum(int maximum)
{
    barreProg_->setMaximum(maximum);
}
int TSplashScreen::maximum() const
{
    return barreProg_->maximum();
}
void TSplashScreen::setPosition(int position)
{
    barreProg_->setValue(position);
}
int TSplashScreen::position() const
{
    return barreProg_->value();
}
void TSplashScreen::traiterEvenements()
{
    // Every pending event runs here, input included, not only repaints.
    QCoreApplication::processEvents();
}

} // namespace velorin
