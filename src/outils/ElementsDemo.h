#pragma once

#include "catalogue/MontantsTVA.h"
#include "outils/AnnuaireDemo.h"

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace velorin {

class BaseDonnees;
class DMCommun;

// The pieces the demonstration data is built from.
namespace demo {

// The rates of the demonstration: accommodation and meals at 10 %, the rest at 20 %.
constexpr double taux1 = 10;
constexpr double taux2 = 20;
constexpr double pourcentAcompte = 30;
constexpr double remiseFidelite = 10;

class Alea {
public:
    explicit Alea(quint32 graine)
        : generateur_(graine)
    {
    }
    // An integer of [min, max].
    int entre(int min, int max)
    {
        return min + static_cast<int>(generateur_.bounded(static_cast<quint32>(max - min + 1)));
    }
    double reel() { return generateur_.generateDouble(); }
    bool chance(double probabilite) { return reel() < probabilite; }
    template <typename T> const T& parmi(const QList<T>& liste)
    {
        return liste.at(entre(0, static_cast<int>(liste.size()) - 1));
    }

private:
    QRandomGenerator generateur_;
};

// The six parts of an amount.
struct Parts {
    double HT1 = 0, HT2 = 0, TVA1 = 0, TVA2 = 0, TTC1 = 0, TTC2 = 0;

    double ttc() const { return TTC1 + TTC2; }
    Parts& operator+=(const Parts& p)
    {
        HT1 += p.HT1, HT2 += p.HT2, TVA1 += p.TVA1, TVA2 += p.TVA2, TTC1 += p.TTC1, TTC2 += p.TTC2;
        return *this;
    }
    Parts fois(double facteur) const
    {
        return {HT1 * facteur, HT2 * facteur, TVA1 * facteur, TVA2 * facteur, TTC1 * facteur, TTC2 * facteur};
    }
};

// A gross price typed in two parts (the gross-side entry rule).
Parts depuisTTC(double ttc1, double ttc2, double t1 = taux1, double t2 = taux2);

TMontantsTVA montants(const Parts& p, double total);

Parts parts(const TMontantsTVA& m);

QVariantList valeursParts(const Parts& p, double t1, double t2);

struct Article {
    int id = 0;
    QString nom;
    Parts parts;
    bool sansTVA = false;
    bool offert = false;
};

struct Hebergement {
    int id = 0;
    demo::HebergementDemo modele;
    double prix = 0; // one night, before the season
};

struct TypeTarifDemo {
    int id = 0;
    QString nom;
    QDate debut;
    QDate fin;
    int nbJours = 1;
    double facteur = 1; // of the base price of a night
    bool semaine = false;
};

struct Hote {
    int id = 0;
    QString nom;
    QString prenom;
};

struct LigneService {
    const Article* article = nullptr;
    int quantite = 0;
};

struct LigneRepas {
    const Article* article = nullptr;
    QDate jour;
    int nombre = 0;
};

struct Sejour {
    int id = 0;
    QDate debut;
    QDate fin; // last night
    std::vector<int> chambres; // indexes of the accommodations
    int etat = 3;
    int hote = -1; // index of the guest, -1 for a closure
    int nbPers = 0;
    QDate saisie;
    QString remarque;
};

// Easter Sunday (Gregorian computus).
QDate paques(int annee);

// How full the house is on a day of the past, before the fading of the future.
double occupationSaison(const QDate& jour);

// The tables of an empty folder created without syncing each to the disk, then the connections'
// setting put back.
class SansSynchro {
public:
    explicit SansSynchro(DMCommun& commun);
    ~SansSynchro();
    SansSynchro(const SansSynchro&) = delete;
    SansSynchro& operator=(const SansSynchro&) = delete;

private:
    QList<std::pair<BaseDonnees*, QVariant>> avant_;
};

// The page cache of the connection made large for the time of the generation, then put back.
class CachePendant {
public:
    explicit CachePendant(BaseDonnees& base);
    ~CachePendant();
    CachePendant(const CachePendant&) = delete;
    CachePendant& operator=(const CachePendant&) = delete;

private:
    BaseDonnees& base_;
    QVariant avant_;
};

} // namespace demo

} // namespace velorin
