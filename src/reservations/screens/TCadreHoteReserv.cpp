/*
 * Builds the host panel of the reservation editor. It holds the names with a search button, the
 * dates and hours of the stay, the number of people, the language, the tourist tax, the
 * reservation state and the remarks. The constructor lays out the widgets, then connects them.
 * User edits raise modifiee or the more specific signals for names, dates, search and tax. Line
 * edits report only typing (textEdited), not text set by afficher or vider, whereas the remarks
 * use textChanged, which also fires when they are set in code. lire copies the fields back into a
 * TReservation, and the date helpers derive the nights and days from the two dates.
 */
#include "reservations/screens/TCadreHoteReserv.h"

#include "base/Horloge.h"
#include "reservations/Reservations.h"
#include "ui/ChampsSaisie.h"
#include "ui/ContexteEcrans.h"
#include "ui/MiseEnForme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace velorin {

using namespace miseEnForme;

TCadreHoteReserv::TCadreHoteReserv(ContexteEcrans& contexte, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CadreHote"));
    construire(contexte);
    connecter();
}

void TCadreHoteReserv::construire(ContexteEcrans& contexte)
{
    QWidget* c = this;
    QGridLayout* g = grillePanneau(c);

    edNom_ = new QLineEdit(c);
    edNom_->setObjectName(QStringLiteral("edNom"));
    edNom_->setToolTip(u"Nom de l'hôte"_qs);
    edPrenom_ = new QLineEdit(c);
    edPrenom_->setObjectName(QStringLiteral("edPrenom"));
    edPrenom_->setToolTip(u"Prénom de l'hôte"_qs);
    for (QLineEdit* e : {edNom_, edPrenom_}) {
        e->setMaxLength(50);
        // Each name field is at least nine widths of "M" wide.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 9);
    }
    btnRechercherHote_ = new QToolButton(c);
    btnRechercherHote_->setObjectName(QStringLiteral("BtnRechercherHote"));
    btnRechercherHote_->setText(u"Rechercher…"_qs);
    btnRechercherHote_->setToolTip(u"Rechercher un hôte ou modifier un hôte existant"_qs);

    edNbPers_ = new SaisieEntier(c);
    edNbPers_->setObjectName(QStringLiteral("edNbPers"));
    edNbPers_->setToolTip(u"Nombre de personnes de la réservation"_qs);
    edNbPers_->setMaxLength(4);
    largeurCaracteres(edNbPers_, 3);
    edLangue_ = new QLineEdit(c);
    edLangue_->setObjectName(QStringLiteral("edLangue"));
    edLangue_->setToolTip(u"Langue utilisée pour communiquer avec l'hôte"_qs);
    // Never typed into; only afficher sets the language.
    lectureSeule(edLangue_);
    largeurCaracteres(edLangue_, 4);
    btnTaxe_ = new QPushButton(u"Taxe de séjour…"_qs, c);
    btnTaxe_->setObjectName(QStringLiteral("BtnTaxe"));
    btnTaxe_->setToolTip(u"Personnes exonérées de la taxe de séjour, taxe perçue par une plateforme"_qs);
    // Hidden until afficherTaxe asks for it.
    btnTaxe_->hide();
    lbTaxe_ = new QLabel(c);
    lbTaxe_->setObjectName(QStringLiteral("lbTaxe"));
    lbTaxe_->setTextFormat(Qt::PlainText);

    edDateDeb_ = new ChampDate(c);
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateDeb_->setToolTip(u"Date d'arrivée"_qs);
    edHeureArr_ = new SaisieHeure(c);
    edHeureArr_->setObjectName(QStringLiteral("edHeureArr"));
    edHeureArr_->setToolTip(u"Heure d'arrivée"_qs);
    edDateFin_ = new ChampDate(c);
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    edDateFin_->setToolTip(u"Date du dernier soir de la réservation"_qs);
    // The end calendar starts from the arrival date read when it opens, not the one held at
    // construction.
    edDateFin_->dateDepart = [this] { return edDateDeb_->valeur(); };
    // Opening the calendar of an empty "Au" starts from the arrival date.
    edDateFin_->remplirALOuverture = true;
    edHeureDep_ = new SaisieHeure(c);
    edHeureDep_->setObjectName(QStringLiteral("edHeureDep"));
    edHeureDep_->setToolTip(u"Heure de départ"_qs);
    Horloge& horloge = contexte.services.horloge;
    // The arrival calendar starts from today, read from the context's clock; the lambda holds a
    // reference to it, so the clock must outlive this frame.
    edDateDeb_->dateDepart = [&horloge] { return horloge.aujourdhui(); };

    cbEtat_ = new QComboBox(c);
    cbEtat_->setObjectName(QStringLiteral("cbEtat"));
    cbEtat_->addItems({u"Fermée"_qs, u"Libre"_qs, u"Option"_qs, u"Réservé"_qs});
    // No state is shown until afficher sets one; the index is the reservation's Etat, from 0 to 3.
    cbEtat_->setCurrentIndex(-1);

    edRemarques_ = new QPlainTextEdit(c);
    edRemarques_->setObjectName(QStringLiteral("edRemarques"));
    edRemarques_->setToolTip(u"Commentaires sur la réservation affichée"_qs);
    edRemarques_->setTabChangesFocus(true);
    // Two text lines plus 14 pixels; for example, a line spacing of 16 gives 46.
    edRemarques_->setFixedHeight(edRemarques_->fontMetrics().lineSpacing() * 2 + 14);

    g->addWidget(etiquette(u"Nom"_qs, edNom_, c), 0, 0);
    g->addWidget(edNom_, 0, 1);
    g->addWidget(etiquette(u"Prénom"_qs, edPrenom_, c), 0, 2);
    g->addWidget(edPrenom_, 0, 3);
    g->addWidget(btnRechercherHote_, 0, 4);
    g->addWidget(etiquette(u"Du "_qs, edDateDeb_, c), 1, 0);
    g->addLayout(rangee({edDateDeb_, edHeureArr_}), 1, 1);
    g->addWidget(etiquette(u"Au "_qs, edDateFin_, c), 1, 2);
    g->addLayout(rangee({edDateFin_, edHeureDep_}), 1, 3, 1, 2);
    g->addWidget(etiquette(u"Nb Pers."_qs, edNbPers_, c), 2, 0);
    auto* labelLangue = etiquette(u"Langue"_qs, edLangue_, c);
    g->addLayout(rangee({edNbPers_, labelLangue, edLangue_, btnTaxe_, lbTaxe_}), 2, 1);
    auto* labelEtat = etiquette(u"Type de réservation "_qs, cbEtat_, c);
    g->addLayout(rangee({labelEtat, cbEtat_}), 2, 2, 1, 3);
    auto* labelRemarques = etiquette(u"Remarques"_qs, edRemarques_, c);
    g->addWidget(labelRemarques, 3, 0, Qt::AlignTop);
    g->addWidget(edRemarques_, 3, 1, 1, 4);
    // Only the two input columns widen; the label columns and the search button keep their size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void TCadreHoteReserv::connecter()
{
    const auto modification = [this] { emit modifiee(); };
    // Either name being typed raises the same signal.
    connect(edNom_, &QLineEdit::textEdited, this, &TCadreHoteReserv::nomsTapes);
    connect(edPrenom_, &QLineEdit::textEdited, this, &TCadreHoteReserv::nomsTapes);
    connect(btnRechercherHote_, &QToolButton::clicked, this, &TCadreHoteReserv::rechercheHote);
    connect(btnTaxe_, &QPushButton::clicked, this, &TCadreHoteReserv::taxeDemandee);
    connect(edNbPers_, &QLineEdit::textEdited, this, modification);
    connect(edHeureArr_, &QLineEdit::textEdited, this, modification);
    connect(edHeureDep_, &QLineEdit::textEdited, this, modification);
    connect(edDateDeb_, &ChampDate::dateModifiee, this, &TCadreHoteReserv::dateDebModifiee);
    connect(edDateFin_, &ChampDate::dateModifiee, this, &TCadreHoteReserv::dateFinModifiee);
    // activated fires only on the user's choice, not when afficher sets the index.
    connect(cbEtat_, &QComboBox::activated, this, modification);
    connect(edRemarques_, &QPlainTextEdit::textChanged, this, [this] {
        // Text beyond longueurRemarque is cut back and the cursor moved to its end. setPlainText
        // re-enters this slot once; the second pass finds the length within bounds, so modifiee is
        // emitted twice.
        if (edRemarques_->toPlainText().size() > longueurRemarque) {
            QString texte = edRemarques_->toPlainText();
            texte.truncate(longueurRemarque);
            edRemarques_->setPlainText(texte);
            edRemarques_->moveCursor(QTextCursor::End);
        }
        emit modifiee();
    });
}

QList<QWidget*> TCadreHoteReserv::ordreTabulation() const
{
    // The read-only language and the tax button are left out of the tab order.
    return {edNom_, edPrenom_, btnRechercherHote_, edDateDeb_, edHeureArr_, edDateFin_, edHeureDep_, edNbPers_, cbEtat_,
        edRemarques_};
}

void TCadreHoteReserv::vider()
{
    // The cast gives the list a single element type; the state and the tax display are not
    // cleared.
    for (QLineEdit* e : {edNom_, edPrenom_, edLangue_, static_cast<QLineEdit*>(edNbPers_)}) e->clear();
    edRemarques_->clear();
    for (ChampDate* d : {edDateDeb_, edDateFin_}) d->setValeur({});
    edHeureArr_->setHeure({});
    edHeureDep_->setHeure({});
}

void TCadreHoteReserv::afficher(const TReservation& r, const QString& langue)
{
    // An Etat outside the list's range shows no state.
    cbEtat_->setCurrentIndex(r.Etat >= 0 && r.Etat < cbEtat_->count() ? r.Etat : -1);
    // With identifier -1 only the state is set; every other field keeps what it held.
    if (r.Identifiant == -1) return;
    edNom_->setText(r.Nom);
    edPrenom_->setText(r.Prenom);
    edRemarques_->setPlainText(r.Remarque);
    edNbPers_->setText(QString::number(r.NbPers));
    edLangue_->setText(langue);
    edDateDeb_->setValeur(r.DateDeb);
    edDateFin_->setValeur(r.DateFin);
    edHeureArr_->setHeure(r.HeureArr);
    edHeureDep_->setHeure(r.HeureDep);
}

void TCadreHoteReserv::lire(TReservation& r) const
{
    // Names are trimmed, so surrounding spaces are never stored.
    r.Nom = edNom_->text().trimmed();
    r.Prenom = edPrenom_->text().trimmed();
    r.DateDeb = edDateDeb_->valeur();
    r.DateFin = edDateFin_->valeur();
    r.HeureArr = edHeureArr_->heure();
    r.HeureDep = edHeureDep_->heure();
    r.Remarque = edRemarques_->toPlainText();
    // -1 when no state is chosen.
    r.Etat = etatChoisi();
    // A blank or unreadable count counts as 0 people.
    r.NbPers = nombrePersonnes();
}

void TCadreHoteReserv::setVerrouille(bool verrouille)
{
    // The search button, the language and the tax button stay enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{
             edNom_, edPrenom_, edNbPers_, edDateDeb_, edHeureArr_, edDateFin_, edHeureDep_, cbEtat_, edRemarques_})
        w->setEnabled(!verrouille);
}

void TCadreHoteReserv::afficherTaxe(bool bouton, const QString& texte)
{
    btnTaxe_->setVisible(bouton);
    lbTaxe_->setText(texte);
}

int TCadreHoteReserv::etatChoisi() const
{
    return cbEtat_->currentIndex();
}

int TCadreHoteReserv::nombrePersonnes() const
{
    bool ok = false;
    const int n = edNbPers_->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QDate TCadreHoteReserv::dateDeb() const
{
    return edDateDeb_->valeur();
}

QDate TCadreHoteReserv::dateFin() const
{
    return edDateFin_->valeur();
}

bool TCadreHoteReserv::datesValides() const
{
    const QDate deb = dateDeb();
    const QDate fin = dateFin();
    // Equal dates are valid and make a one-night stay.
    return deb.isValid() && fin.isValid() && fin >= deb;
}

int TCadreHoteReserv::nombreNuits() const
{
    // Missing or reversed dates count as one night; otherwise the last night is included, so 3 to
    // 5 June gives 2 + 1 = 3.
    if (!datesValides()) return 1;
    return static_cast<int>(dateDeb().daysTo(dateFin())) + 1;
}

QList<QDate> TCadreHoteReserv::joursSejour() const
{
    QList<QDate> jours;
    const QDate deb = dateDeb();
    const QDate fin = dateFin();
    // Missing dates give an empty list, and reversed dates do too, because the loop never runs.
    if (!deb.isValid() || !fin.isValid()) return jours;
    for (QDate jour = deb; jour <= fin; jour = jour.addDays(1)) jours.append(jour);
    return jours;
}

QString TCadreHoteReserv::langueDocuments() const
{
    const QString langue = edLangue_->text().trimmed();
    // A blank language gives "FR".
    return langue.isEmpty() ? u"FR"_qs : langue;
}

} // namespace velorin
