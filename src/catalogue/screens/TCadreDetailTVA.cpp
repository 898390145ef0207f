/*
 * Shows a price split into two VAT parts as a small grid with the net (HT), VAT and gross (TTC)
 * amount of each part and their totals. lier binds the grid to a QSqlRecord row. Each keystroke in
 * an HT or TTC box goes through saisie_, which rewrites the row, and then afficherLigne redraws
 * everything except the box being typed in. AfficherMontants instead shows fixed amounts in
 * read-only labels and sets fixe_, so that ActualiserTotaux no longer overwrites the totals.
 * ligne_, fixe_ and saisie_ are the state these calls share, and lier(nullptr) always brings them
 * back to the empty state.
 */
#include "catalogue/screens/TCadreDetailTVA.h"

#include "base/Dialogues.h"
#include "base/NombresFr.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ContexteEcrans.h"
#include "ui/EditNombre.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace velorin {

namespace {

// A null column gives an empty cell rather than a zero, so an unset amount stays visibly blank.
QString texteMontant(const QVariant& valeur)
{
    return valeur.isNull() ? QString() : nombres::texte(valeur.toDouble());
}

// A missing or null column reads as 0, so sums and rate checks treat it as an empty part.
double nombre(const QSqlRecord& ligne, const QString& colonne)
{
    return ligne.value(colonne).toDouble();
}

// The rate a column title shows for a part: the rate expected when the VAT agrees with it (to a
// cent, and a tenth of a percent of the net part for a sum of rounded lines), else the rate the
// amounts really carry, so that a title never names a rate its VAT contradicts.
double tauxAffiche(double ht, double tva, double taux)
{
    // With ht = 100, taux = 20 and tva = 20, the gap is 0, within 0.01 + 0.1, so 20 is kept. With
    // tva = 10 the gap is 10, so the rate is worked out from the amounts instead.
    if (std::fabs(tva - ht * taux / 100) <= 0.01 + 0.001 * std::fabs(ht)) return taux;
    // Continuing the example, 10 / 100 * 100 gives 10 before round2. A zero net part cannot carry
    // a rate, so it shows 0.
    return ht != 0 ? round2(tva / ht * 100) : 0.0;
}

bool tauxDifferent(double taux, double actuel)
{
    // A stored rate of 0 or below counts as no rate, so it never triggers the question. The 1e-9
    // margin absorbs floating-point noise between equal rates.
    return taux > 0 && std::abs(taux - actuel) > 1e-9;
}

} // namespace

TCadreDetailTVA::TCadreDetailTVA(ContexteEcrans& contexte, QWidget* parent)
    : QFrame(parent)
    , contexte_(contexte)
{
    setObjectName(QStringLiteral("CadreDetailTVA"));
    // The widgets must exist before lier and appliquerCouleurs use them, and titres_ must already
    // be filled before it is coloured.
    construire();
    const OptionsMemoire& options = contexte_.velorin.options().memoire();
    // The current rates are loaded here so that AfficherMontants can use them even before any row
    // is bound. lier loads them again each time.
    saisie_.setTauxActuels(options.Taux1, options.Taux2);
    // Starts with no row: the boxes are read-only and empty, and the titles are generic.
    lier(nullptr);
    appliquerCouleurs();
}

QString TCadreDetailTVA::questionTaux()
{
    return u"Le prix a été enregistré avec des taux de TVA différents des taux actuels."_qs + u"\n"_qs
        + u"Voulez-vous appliquer les nouveaux taux ?"_qs;
}

void TCadreDetailTVA::construire()
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(6, 6, 6, 6);
    grille->setHorizontalSpacing(6);
    grille->setVerticalSpacing(4);

    // Every label made here goes into titres_, the list that appliquerCouleurs repaints.
    const auto titre = [this](const QString& texte, const QString& nom, Qt::Alignment alignement) {
        auto* l = new QLabel(texte, this);
        l->setObjectName(nom);
        QFont gras = l->font();
        gras.setBold(true);
        l->setFont(gras);
        l->setAlignment(alignement | Qt::AlignVCenter);
        l->setContentsMargins(4, 2, 4, 2);
        titres_.append(l);
        return l;
    };
    const auto valeur = [this](const QString& nom) {
        auto* l = new QLabel(this);
        l->setObjectName(nom);
        // Computed amounts look like boxes that cannot be typed into.
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(96);
        // Matches the height of the edit boxes. It only does so because the boxes are created
        // before the labels; a label made while edHT1_ is still null gets no minimum height.
        l->setMinimumHeight(edHT1_ ? edHT1_->sizeHint().height() : 0);
        l->setContentsMargins(4, 0, 4, 0);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        l->setAutoFillBackground(true);
        return l;
    };
    const auto boite = [this](const QString& nom) {
        auto* e = new EditNombre(this);
        e->setObjectName(nom);
        e->setMinimumWidth(96);
        // The frame watches each box for focus and arrow keys; see eventFilter.
        e->installEventFilter(this);
        // textEdited fires only on typing, not on setValeur, so redrawing the row does not feed
        // back into saisir.
        connect(e, &QLineEdit::textEdited, this, [this, e] { saisir(e); });
        return e;
    };

    lblTitre1_ = titre(QStringLiteral("Taux 1"), QStringLiteral("LblTitreTaux1"), Qt::AlignHCenter);
    lblTitre2_ = titre(QStringLiteral("Taux 2"), QStringLiteral("LblTitreTaux2"), Qt::AlignHCenter);
    lblTitreTotal_ = titre(QStringLiteral("Total"), QStringLiteral("LblTitreTotal"), Qt::AlignHCenter);
    grille->addWidget(lblTitre1_, 0, 1);
    grille->addWidget(lblTitre2_, 0, 2);
    grille->addWidget(lblTitreTotal_, 0, 3);
    grille->addWidget(titre(QStringLiteral("HT"), QStringLiteral("LblLigneHT"), Qt::AlignLeft), 1, 0);
    grille->addWidget(titre(QStringLiteral("TVA"), QStringLiteral("LblLigneTVA"), Qt::AlignLeft), 2, 0);
    grille->addWidget(titre(QStringLiteral("TTC"), QStringLiteral("LblLigneTTC"), Qt::AlignLeft), 3, 0);

    // Created before the value labels on purpose, for the height match in the valeur lambda.
    edHT1_ = boite(QStringLiteral("DBEHT1"));
    edHT2_ = boite(QStringLiteral("DBEHT2"));
    edTTC1_ = boite(QStringLiteral("DBETTC1"));
    edTTC2_ = boite(QStringLiteral("DBETTC2"));
    lblHT1_ = valeur(QStringLiteral("LblHT1"));
    lblHT2_ = valeur(QStringLiteral("LblHT2"));
    lblTTC1_ = valeur(QStringLiteral("LblTTC1"));
    lblTTC2_ = valeur(QStringLiteral("LblTTC2"));
    lblTVA1_ = valeur(QStringLiteral("LblTVA1"));
    lblTVA2_ = valeur(QStringLiteral("LblTVA2"));
    lblTotalHT_ = valeur(QStringLiteral("LblTotalHT"));
    lblTotalTVA_ = valeur(QStringLiteral("LblTotalTVA"));
    lblTotalTTC_ = valeur(QStringLiteral("LblTotalTTC"));

    // A typed part and its fixed text share a cell: one of the two is shown.
    grille->addWidget(edHT1_, 1, 1);
    // Added after the box in the same cell; montrerBoites decides which of the two is visible.
    grille->addWidget(lblHT1_, 1, 1);
    grille->addWidget(edHT2_, 1, 2);
    grille->addWidget(lblHT2_, 1, 2);
    grille->addWidget(lblTotalHT_, 1, 3);
    grille->addWidget(lblTVA1_, 2, 1);
    grille->addWidget(lblTVA2_, 2, 2);
    grille->addWidget(lblTotalTVA_, 2, 3);
    grille->addWidget(edTTC1_, 3, 1);
    grille->addWidget(lblTTC1_, 3, 1);
    grille->addWidget(edTTC2_, 3, 2);
    grille->addWidget(lblTTC2_, 3, 2);
    grille->addWidget(lblTotalTTC_, 3, 3);
    // The three amount columns share the extra width equally, while the row titles in column 0
    // keep their natural size.
    for (int colonne = 1; colonne <= 3; ++colonne) grille->setColumnStretch(colonne, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

EditNombre* TCadreDetailTVA::edHT(int partie) const
{
    // Any part other than 1 means part 2.
    return partie == 1 ? edHT1_ : edHT2_;
}
EditNombre* TCadreDetailTVA::edTTC(int partie) const
{
    return partie == 1 ? edTTC1_ : edTTC2_;
}

void TCadreDetailTVA::montrerBoites(bool boites)
{
    for (EditNombre* e : {edHT1_, edHT2_, edTTC1_, edTTC2_}) e->setVisible(boites);
    for (QLabel* l : {lblHT1_, lblHT2_, lblTTC1_, lblTTC2_}) l->setVisible(!boites);
}

void TCadreDetailTVA::afficherTitres(double taux1, double taux2)
{
    lblTitre1_->setText(u"TVA à "_qs + nombres::texte(taux1) + u" %"_qs);
    lblTitre2_->setText(u"TVA à "_qs + nombres::texte(taux2) + u" %"_qs);
}

void TCadreDetailTVA::lier(QSqlRecord* ligne)
{
    // Clears the fixed mode left by AfficherMontants so that the totals follow the row again.
    fixe_ = false;
    ligne_ = ligne;
    montrerBoites(true);
    const OptionsMemoire& options = contexte_.velorin.options().memoire();
    saisie_.setTauxActuels(options.Taux1, options.Taux2);
    // Without a row there is nothing to write into, so the boxes are locked.
    for (EditNombre* e : {edHT1_, edHT2_, edTTC1_, edTTC2_}) e->setReadOnly(ligne_ == nullptr);
    if (!ligne_) {
        for (EditNombre* e : {edHT1_, edHT2_, edTTC1_, edTTC2_}) e->clear();
        for (QLabel* l : {lblTVA1_, lblTVA2_, lblTotalHT_, lblTotalTVA_, lblTotalTTC_}) l->clear();
        lblTitre1_->setText(QStringLiteral("Taux 1"));
        lblTitre2_->setText(QStringLiteral("Taux 2"));
        return;
    }
    afficherLigne();
    // Asks only when a part stored a positive rate that differs from the current options.
    if (tauxDifferent(nombre(*ligne_, u"Taux1"_qs), saisie_.tauxActuel1())
        || tauxDifferent(nombre(*ligne_, u"Taux2"_qs), saisie_.tauxActuel2())) {
        if (contexte_.services.dialogues.question(questionTaux())) {
            // The gross parts stay what the guest pays; the net and VAT parts follow the new
            // rates at once, so that the titles never show a rate the amounts do not carry.
            ligne_->setValue(u"Taux1"_qs, saisie_.tauxActuel1());
            ligne_->setValue(u"Taux2"_qs, saisie_.tauxActuel2());
            calculerDepuisTTC(*ligne_, 1);
            calculerDepuisTTC(*ligne_, 2);
            afficherLigne();
            emit ligneModifiee();
        }
    }
    // Titles are taken from the row as it stands now, after any rate change, and checked against
    // its amounts by tauxAffiche.
    afficherTitres(tauxAffiche(nombre(*ligne_, u"HT1"_qs), nombre(*ligne_, u"TVA1"_qs), nombre(*ligne_, u"Taux1"_qs)),
        tauxAffiche(nombre(*ligne_, u"HT2"_qs), nombre(*ligne_, u"TVA2"_qs), nombre(*ligne_, u"Taux2"_qs)));
}

// saufCelleCi is the box the user is typing in. Skipping it keeps its text and cursor untouched
// while the other cells follow the recomputed row.
void TCadreDetailTVA::afficherLigne(EditNombre* saufCelleCi)
{
    if (!ligne_) return;
    const struct {
        EditNombre* edit;
        const char* colonne;
    } boites[] = {{edHT1_, "HT1"}, {edHT2_, "HT2"}, {edTTC1_, "TTC1"}, {edTTC2_, "TTC2"}};
    for (const auto& b : boites)
        if (b.edit != saufCelleCi) b.edit->setValeur(ligne_->value(QString::fromLatin1(b.colonne)));
    lblTVA1_->setText(texteMontant(ligne_->value(u"TVA1"_qs)));
    lblTVA2_->setText(texteMontant(ligne_->value(u"TVA2"_qs)));
    // The totals depend on the values just shown, so they are refreshed last.
    ActualiserTotaux();
}

void TCadreDetailTVA::ActualiserTotaux()
{
    // In fixed mode the totals come from AfficherMontants and must not be recomputed from a row.
    if (fixe_) return;
    if (!ligne_) {
        for (QLabel* l : {lblTotalHT_, lblTotalTVA_, lblTotalTTC_}) l->clear();
        return;
    }
    const QSqlRecord& l = *ligne_;
    lblTotalHT_->setText(nombres::texte(nombre(l, u"HT1"_qs) + nombre(l, u"HT2"_qs)));
    lblTotalTVA_->setText(nombres::texte(nombre(l, u"TVA1"_qs) + nombre(l, u"TVA2"_qs)));
    lblTotalTTC_->setText(nombres::texte(nombre(l, u"TTC1"_qs) + nombre(l, u"TTC2"_qs)));
}

// Shows amounts that are not tied to any row, as plain labels with no boxes.
void TCadreDetailTVA::AfficherMontants(const TMontantsTVA& montants)
{
    // Resets everything first, which also clears fixe_. It must run before fixe_ is set, or the
    // reset would undo it.
    lier(nullptr);
    fixe_ = true;
    montrerBoites(false);
    lblHT1_->setText(nombres::texte(montants.HT1));
    lblHT2_->setText(nombres::texte(montants.HT2));
    lblTVA1_->setText(nombres::texte(montants.TVA1));
    lblTVA2_->setText(nombres::texte(montants.TVA2));
    lblTTC1_->setText(nombres::texte(montants.TTC1));
    lblTTC2_->setText(nombres::texte(montants.TTC2));
    // No row rates exist here, so the current option rates are what each part is checked against.
    afficherTitres(tauxAffiche(montants.HT1, montants.TVA1, saisie_.tauxActuel1()),
        tauxAffiche(montants.HT2, montants.TVA2, saisie_.tauxActuel2()));
    lblTotalHT_->setText(nombres::texte(montants.HT1 + montants.HT2));
    lblTotalTVA_->setText(nombres::texte(montants.TVA1 + montants.TVA2));
    // The gross total comes from montants.Total, not from TTC1 + TTC2.
    lblTotalTTC_->setText(nombres::texte(montants.Total));
}

void TCadreDetailTVA::saisir(EditNombre* edit)
{
    // Ignores edits while no row is bound or while the boxes are locked.
    if (!ligne_ || edit->isReadOnly()) return;
    bool ok = false;
    const QVariant valeur = edit->valeur(&ok);
    // Text that does not parse as a number leaves the row unchanged, so partial input is not
    // saved.
    if (!ok) return;
    if (edit == edHT1_ || edit == edHT2_)
        saisie_.saisirHT(*ligne_, edit == edHT1_ ? 1 : 2, valeur);
    else
        saisie_.saisirTTC(*ligne_, edit == edTTC1_ ? 1 : 2, valeur);
    // Every cell is redrawn from the row except the one being typed in.
    afficherLigne(edit);
    emit ligneModifiee();
}

bool TCadreDetailTVA::eventFilter(QObject* objet, QEvent* evenement)
{
    auto* edit = qobject_cast<EditNombre*>(objet);
    if (edit && (edit == edHT1_ || edit == edHT2_ || edit == edTTC1_ || edit == edTTC2_)) {
        const bool net = edit == edHT1_ || edit == edHT2_;
        switch (evenement->type()) {
        // saisie_ learns which side, net or gross, the user is working from before any typing
        // happens.
        case QEvent::FocusIn: saisie_.setCote(net ? CoteSaisie::HT : CoteSaisie::TTC); break;
        // Recalculates the totals when the user leaves a box.
        case QEvent::FocusOut: ActualiserTotaux(); break;
        case QEvent::KeyPress: {
            const int touche = static_cast<QKeyEvent*>(evenement)->key();
            EditNombre* cible = nullptr;
            // Down moves from part 1 to part 2 in the same row; Up moves back. Any other key or
            // edge falls through.
            if (touche == Qt::Key_Down) cible = edit == edHT1_ ? edHT2_ : edit == edTTC1_ ? edTTC2_ : nullptr;
            if (touche == Qt::Key_Up) cible = edit == edHT2_ ? edHT1_ : edit == edTTC2_ ? edTTC1_ : nullptr;
            if (cible) {
                cible->setFocus(Qt::OtherFocusReason);
                cible->selectAll();
                // Consumes the arrow key so the box itself does not also act on it.
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(objet, evenement);
}

void TCadreDetailTVA::appliquerCouleurs()
{
    const TCouleurs& valeurs = contexte_.commun.couleurs();
    // The titles are the fixed cells of the small grid.
    for (QLabel* l : titres_) {
        QPalette p = l->palette();
        // Entries 4 and 6 of the shared colour table become the title background and text colours.
        p.setColor(QPalette::Window, couleurs::versQColor(valeurs[4]));
        p.setColor(QPalette::WindowText, couleurs::versQColor(valeurs[6]));
        l->setPalette(p);
        l->setAutoFillBackground(true);
    }
}

bool TCadreDetailTVA::event(QEvent* evenement)
{
    // Recolours the titles when the shared colours change, and stops the event there.
    if (evenement->type() == WMChangementCouleur) {
        appliquerCouleurs();
        return true;
    }
    return QFrame::event(evenement);
}

} // namespace velorin
