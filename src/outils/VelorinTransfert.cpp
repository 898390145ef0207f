// velorin-transfert: moves a data folder's Velorin.db onto a schema of a database server and
// back, with the proof that both sides hold the same rows, without changing any installation's
// settings.
//   velorin-transfert vers-serveur DOSSIER "host=... port=... dbname=... user=... [schema=...]"
//   velorin-transfert depuis-serveur "host=..." DOSSIER
//   velorin-transfert comparer DOSSIER "host=..."
// The password is password=... or PGPASSWORD. One line per table; exit code 0 when every table
// is equal, 2 when one differs (nothing kept), 1 on an error.

#include "base/Erreur.h"
#include "base/Progression.h"
#include "base/Reglages.h"
#include "base/Secrets.h"
#include "maintenance/TransfertServeur.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace velorin;

namespace {

void afficher(const QString& texte)
{
    std::printf("%s\n", texte.toLocal8Bit().constData());
    std::fflush(stdout);
}

class ProgressionConsole : public Progression {
public:
    void setLibelle(const QString& texte) override { afficher(texte); }
    void setMaximum(int maximum) override { maximum_ = maximum; }
    int maximum() const override { return maximum_; }
    void setPosition(int position) override { position_ = position; }
    int position() const override { return position_; }
    void traiterEvenements() override { }

private:
    int maximum_ = 0;
    int position_ = 0;
};

constexpr int codeEchec = 1;
constexpr int codeDifference = 2;
constexpr int codeUsage = 64;

void usage()
{
    afficher(u"Usage : velorin-transfert vers-serveur DOSSIER CONNEXION"_qs);
    afficher(u"        velorin-transfert depuis-serveur CONNEXION DOSSIER"_qs);
    afficher(u"        velorin-transfert comparer DOSSIER CONNEXION"_qs);
    afficher(u"  CONNEXION : \"host=... port=... dbname=... user=... [password=...] [schema=...]\""_qs);
    afficher(u"  Copie le fichier Velorin.db du dossier de données dans un schéma vide du serveur, ou le"_qs);
    afficher(u"  schéma dans un nouveau Velorin.db, et contrôle chaque table (lignes et sommes de contrôle)."_qs);
}

} // namespace

int main(int argc, char* argv[])
{
    reserverFichiersAuProprietaire();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && (arguments.first() == u"-h"_qs || arguments.first() == u"--help"_qs)) {
        usage();
        return 0;
    }
    if (arguments.size() != 3) {
        usage();
        return codeUsage;
    }
    const QString action = arguments.at(0);
    try {
        ProgressionConsole progression;
        TransfertServeur transfert(QCoreApplication::applicationDirPath(), &progression);
        QElapsedTimer chrono;
        chrono.start();
        BilanTransfert bilan;
        if (action == u"vers-serveur"_qs)
            bilan = transfert.transfererVersServeur(arguments.at(1), lireParamServeur(arguments.at(2)));
        else if (action == u"depuis-serveur"_qs)
            bilan = transfert.exporterVersSQLite(lireParamServeur(arguments.at(1)), arguments.at(2));
        else if (action == u"comparer"_qs)
            bilan = transfert.comparer(arguments.at(1), lireParamServeur(arguments.at(2)));
        else {
            usage();
            return codeUsage;
        }
        afficher(bilan.texte());
        afficher(u"(%1 s)"_qs.arg(static_cast<double>(chrono.elapsed()) / 1000, 0, 'f', 1));
        if (action != u"comparer"_qs && !bilan.effectue) afficher(u"Rien n'a été gardé."_qs);
        return bilan.egal() ? 0 : codeDifference;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", texteErreur(e).toLocal8Bit().constData());
        return codeEchec;
    }
}
