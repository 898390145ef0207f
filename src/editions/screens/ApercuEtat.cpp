/*
 * Shows a finished render one page at a time in a maximised dialog and lets the user print it,
 * save it as a PDF or mail it. The constructor builds the toolbar and the scroll area. afficher
 * draws the current page again at the view's width whenever the page changes, the dialog is shown
 * or it is resized. Printing passes a page-painting callback to the injected Imprimante, while the
 * PDF and mail paths have the render write the file. A mail leaves by the document's own hand-off,
 * else by the one shared by every preview, else by the desktop's mail program.
 */
#include "editions/screens/ApercuEtat.h"

#include "base/Dialogues.h"
#include "base/Imprimante.h"
#include "base/Plateforme.h"
#include "editions/Rendu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

namespace {

// Buttons are made non auto-default so that none becomes the dialog's default on taking focus, and
// Enter alone does not print or mail.
QPushButton* bouton(const QString& texte, const QString& nom, QWidget* parent)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setAutoDefault(false);
    return b;
}

// What a file name cannot hold is left out of the document's title.
QString nomFichier(const QString& titre)
{
    // Letters, digits, '-' and '_' are kept and every other character is dropped; a space becomes
    // '_' unless the name already ends with one, so "Facture n° 12" gives "Facture_n_12". A title
    // of punctuation only leaves nothing and gives "Document".
    QString nom;
    for (const QChar c : titre) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            nom += c;
        else if (c.isSpace() && !nom.endsWith(QLatin1Char('_')))
            nom += QLatin1Char('_');
    }
    return nom.isEmpty() ? QStringLiteral("Document") : nom;
}

} // namespace

ApercuEtat::ApercuEtat(std::shared_ptr<const Rendu> rendu, const QString& titre, Dialogues& dialogues,
    Plateforme& plateforme, Imprimante& imprimante, QWidget* parent)
    : QDialog(parent)
    , rendu_(std::move(rendu))
    , titre_(titre)
    , dialogues_(dialogues)
    , plateforme_(plateforme)
    , imprimante_(imprimante)
{
    setObjectName(QStringLiteral("ApercuEtat"));
    setWindowTitle(titre.isEmpty() ? QStringLiteral("Aperçu avant impression") : titre);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The title is the mail's default subject; definirMail replaces the whole MailEdition, subject
    // included.
    mail_.objet = titre;

    auto* barre = new QHBoxLayout;
    auto* btnImprimer = bouton(QStringLiteral("&Imprimer"), QStringLiteral("BtnImprimer"), this);
    auto* btnPdf = bouton(QStringLiteral("Enregistrer en &PDF"), QStringLiteral("BtnEnregistrerPdf"), this);
    auto* btnMail = bouton(QStringLiteral("Envoyer par &mail"), QStringLiteral("BtnMail"), this);
    auto* btnPremiere = bouton(QStringLiteral("|<"), QStringLiteral("BtnPremiere"), this);
    btnPrecedente_ = bouton(QStringLiteral("<"), QStringLiteral("BtnPrecedente"), this);
    btnSuivante_ = bouton(QStringLiteral(">"), QStringLiteral("BtnSuivante"), this);
    auto* btnDerniere = bouton(QStringLiteral(">|"), QStringLiteral("BtnDerniere"), this);
    auto* btnFermer = bouton(QStringLiteral("&Fermer"), QStringLiteral("BtnFermer"), this);
    btnPremiere->setToolTip(QStringLiteral("Première page"));
    btnPrecedente_->setToolTip(QStringLiteral("Page précédente"));
    btnSuivante_->setToolTip(QStringLiteral("Page suivante"));
    btnDerniere->setToolTip(QStringLiteral("Dernière page"));
    for (QPushButton* b : {btnImprimer, btnPdf, btnMail, btnFermer}) b->setMinimumWidth(b->sizeHint().width());
    for (QPushButton* b : {btnPremiere, btnPrecedente_, btnSuivante_, btnDerniere}) b->setFixedWidth(40);
    lbPage_ = new QLabel(this);
    lbPage_->setObjectName(QStringLiteral("lbPage"));
    // The label is wide enough for large page counts, so the arrows beside it do not shift as the
    // numbers change.
    lbPage_->setMinimumWidth(lbPage_->fontMetrics().horizontalAdvance(QStringLiteral("Page 9999 sur 9999")) + 16);
    lbPage_->setAlignment(Qt::AlignCenter);
    barre->addWidget(btnImprimer);
    barre->addWidget(btnPdf);
    barre->addWidget(btnMail);
    barre->addSpacing(16);
    barre->addWidget(btnPremiere);
    barre->addWidget(btnPrecedente_);
    barre->addWidget(lbPage_);
    barre->addWidget(btnSuivante_);
    barre->addWidget(btnDerniere);
    barre->addStretch();
    barre->addWidget(btnFermer);

    zone_ = new QScrollArea(this);
    zone_->setObjectName(QStringLiteral("ZonePage"));
    zone_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    zone_->setBackgroundRole(QPalette::Dark);
    zone_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the viewport's width is the same whatever the page's
    // height, so the width afficher derives from it does not jump when a tall page appears.
    zone_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("ImagePage"));
    zone_->setWidget(image_);

    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(barre);
    disposition->addWidget(zone_, 1);

    connect(btnImprimer, &QPushButton::clicked, this, &ApercuEtat::imprimer);
    connect(btnPdf, &QPushButton::clicked, this, &ApercuEtat::enregistrerPdf);
    connect(btnMail, &QPushButton::clicked, this, &ApercuEtat::envoyerMail);
    connect(btnPremiere, &QPushButton::clicked, this, [this] { allerPage(0); });
    connect(btnPrecedente_, &QPushButton::clicked, this, [this] { allerPage(page_ - 1); });
    connect(btnSuivante_, &QPushButton::clicked, this, [this] { allerPage(page_ + 1); });
    // The paging buttons only ask for a page; allerPage clamps it into range.
    connect(btnDerniere, &QPushButton::clicked, this, [this] { allerPage(rendu_->nombrePages() - 1); });
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 700);
    // This first rendering uses the provisional size; showEvent and resizeEvent draw the page
    // again once the viewport has its real width.
    afficher();
}

ApercuEtat::~ApercuEtat() = default;

int ApercuEtat::exec()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

QString ApercuEtat::textePage() const
{
    return QStringLiteral("Page %1 sur %2").arg(page_ + 1).arg(rendu_->nombrePages());
}

void ApercuEtat::allerPage(int page)
{
    // The upper bound is kept at 0 or more so std::clamp has lo ≤ hi even for an empty render.
    // With 5 pages, 7 gives 4 and -1 gives 0; with none, every request gives 0.
    page_ = std::clamp(page, 0, std::max(0, rendu_->nombrePages() - 1));
    afficher();
    zone_->verticalScrollBar()->setValue(0);
}

void ApercuEtat::afficher()
{
    lbPage_->setText(textePage());
    btnPrecedente_->setEnabled(page_ > 0);
    btnSuivante_->setEnabled(page_ + 1 < rendu_->nombrePages());
    // Page width: the page fills the width of the view.
    const int largeur = std::max(200, zone_->viewport()->width() - 16);
    QImage page = rendu_->image(page_, largeur);
    QPainter cadre(&page);
    cadre.setPen(Qt::gray);
    // The rectangle is shrunk by one pixel on the right and bottom so the grey frame's lines fall
    // inside the image.
    cadre.drawRect(page.rect().adjusted(0, 0, -1, -1));
    cadre.end();
    image_->setPixmap(QPixmap::fromImage(page));
    image_->resize(page.size());
}

void ApercuEtat::resizeEvent(QResizeEvent* evenement)
{
    QDialog::resizeEvent(evenement);
    afficher();
}

void ApercuEtat::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    afficher();
}

bool ApercuEtat::imprimer()
{
    QString erreur;
    // The painting callback holds its own shared reference to the render rather than reaching it
    // through this dialog.
    const std::shared_ptr<const Rendu> rendu = rendu_;
    const bool ok = imprimante_.imprimer(
        titre_, rendu->miseEnPage(), rendu->nombrePages(),
        [rendu](QPainter& peintre, int page) { rendu->peindrePage(peintre, page); }, &erreur);
    if (!ok) dialogues_.erreur(erreur.isEmpty() ? QStringLiteral("Le document n'a pas pu être imprimé.") : erreur);
    return ok;
}

bool ApercuEtat::enregistrerPdf()
{
    QString chemin = dialogues_.choisirFichierAEnregistrer(QStringLiteral("Enregistrer le document en PDF"),
        nomFichier(titre_) + QStringLiteral(".pdf"), QStringLiteral("Documents PDF (*.pdf)"));
    // An empty path means the user cancelled the file choice; nothing is written.
    if (chemin.isEmpty()) return false;
    // Only a name with no suffix at all gets ".pdf": "facture" becomes "facture.pdf", but
    // "facture.v2" is kept as chosen.
    if (QFileInfo(chemin).suffix().isEmpty()) chemin += QStringLiteral(".pdf");
    QString erreur;
    if (!rendu_->ecrirePdf(chemin, titre_, &erreur)) {
        dialogues_.erreur(erreur);
        return false;
    }
    return true;
}

namespace {
ApercuEtat::Remise& remiseCommune()
{
    // A single hand-off is shared by all previews in the process; it starts empty and so tests
    // false until definirRemise installs one.
    static ApercuEtat::Remise remise;
    return remise;
}
} // namespace

void ApercuEtat::definirRemise(Remise remise)
{
    remiseCommune() = std::move(remise);
}

QString ApercuEtat::fichierTemporaire() const
{
    // A folder of this process only (created afresh, readable by its owner alone, removed when
    // the program ends: the mail program may read the attachment until the mail is sent), so
    // the document is never written through a link planted under a name known in advance.
    static QTemporaryDir dossier(QDir(QDir::tempPath()).filePath(QStringLiteral("velorin-XXXXXX")));
    if (!dossier.isValid()) return {};
    QFile::setPermissions(dossier.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(dossier.path()).filePath(nomFichier(titre_) + QStringLiteral(".pdf"));
}

bool ApercuEtat::envoyerMail()
{
    // A refused address stops the mail before any file is written; erreurAdresseMail returns an
    // empty text for an accepted address.
    for (const QString& adresse : {mail_.a, mail_.copie}) {
        const QString refus = erreurAdresseMail(adresse);
        if (!refus.isEmpty()) {
            dialogues_.erreur(refus);
            return false;
        }
    }
    // The attachment exists before the mail client starts.
    const QString chemin = mail_.fichierPdf.isEmpty() ? fichierTemporaire() : mail_.fichierPdf;
    if (chemin.isEmpty()) {
        dialogues_.erreur(QStringLiteral("Le document n'a pas pu être préparé pour le mail : le dossier temporaire ne "
                                         "peut pas être créé. Enregistrez-le en PDF, puis joignez-le à votre mail."));
        return false;
    }
    QString erreur;
    if (!rendu_->ecrirePdf(chemin, titre_, &erreur)) {
        dialogues_.erreur(erreur);
        return false;
    }
    if (mail_.ouvrirPdf) plateforme_.ouvrir(chemin);
    // The document's own hand-off takes precedence over the shared one, and the result of either
    // is returned without any message from here.
    if (mail_.remettre) return mail_.remettre(chemin);
    if (remiseCommune()) return remiseCommune()(mail_, chemin);
    // The desktop's mail program is the last way. When it fails, the written file stays where it
    // is and its path is shown so the user can attach it.
    if (!plateforme_.envoyerMail(mail_.objet, mail_.corps, mail_.a, mail_.copie, QString(), chemin)) {
        dialogues_.erreur(QStringLiteral("Le programme de messagerie n'a pas pu être ouvert : le document n'a pas été "
                                         "envoyé. Il est enregistré dans le fichier « %1 ».")
                              .arg(QDir::toNativeSeparators(chemin)));
        return false;
    }
    return true;
}

} // namespace velorin
