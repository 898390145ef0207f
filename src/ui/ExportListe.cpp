/*
 * Exports a list model to a spreadsheet file. exporterListe hands exporterTableur a writer that
 * calls ecrireListe, which maps the chosen columns to the model's data and passes one row of cell
 * texts at a time to ecrireTableur. exporterTableur handles the part the user sees: choosing the
 * file, the overwrite question, the wait cursor, the progress bar, and the error or success
 * message. The file goes through a QSaveFile, so the target is replaced only when commit()
 * succeeds.
 */
#include "ui/ExportListe.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "store/DMCommun.h"
#include "ui/ContexteEcrans.h"
#include "ui/ExportTableur.h"
#include "ui/ModeleListe.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>

namespace velorin {

void ecrireListe(QIODevice& sortie, const ModeleListe& modele, const QList<TColonneGrille>& colonnes,
    const std::function<void(int)>& apresLigne)
{
    QStringList titres;
    QList<int> index;
    // Every column is resolved before anything is written, so an unknown field throws while the
    // device is still untouched.
    for (const TColonneGrille& c : colonnes) {
        const int i = modele.indexSource(c.NomChamp);
        if (i < 0)
            throw Erreur(QStringLiteral("Le champ %1 n'existe pas dans les données de la liste.").arg(c.NomChamp));
        titres.append(c.Titre);
        index.append(i);
    }
    ecrireTableur(
        sortie, titres, modele.rowCount(),
        [&](int ligne) {
            QStringList textes;
            for (int i : index) textes.append(modele.texte(ligne, i));
            return textes;
        },
        apresLigne);
}

namespace {
// The wait cursor and a view that does not repaint, for the time of the export.
class Attente {
public:
    explicit Attente(QWidget* vue)
        : vue_(vue)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (vue_) vue_->setUpdatesEnabled(false);
    }
    // Restores what the constructor changed. Because the destructor runs on any exit from the
    // enclosing block, a throw still brings back the cursor and repainting.
    ~Attente()
    {
        if (vue_) vue_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    Attente(const Attente&) = delete;
    Attente& operator=(const Attente&) = delete;

private:
    QWidget* vue_;
};
} // namespace

QString exporterTableur(
    ContexteEcrans& contexte, int nombreEtapes, const EcritureTableur& ecrire, QProgressBar* barre, QWidget* vue)
{
    Dialogues& dialogues = contexte.services.dialogues;
    QString fichier = dialogues.choisirFichierAEnregistrer(
        u"Exporter vers Excel"_qs, contexte.commun.dossierDonnees(), QStringLiteral("Fichiers excel (*.xls)"));
    if (fichier.isEmpty()) return {};
    // A name typed without an extension gets one: "liste" becomes "liste.xls", while "liste.csv"
    // is kept as it is.
    if (QFileInfo(fichier).suffix().isEmpty()) fichier += QStringLiteral(".xls");
    if (QFileInfo::exists(fichier) && !dialogues.question(u"Le fichier existe déjà, voulez-vous l'écraser ?"_qs))
        return {};

    bool ecrit = false;
    try {
        // Declared inside the try, so the cursor and repainting are restored before the error
        // dialog opens.
        Attente attente(vue);
        if (barre) {
            // The maximum is at least 1. An empty list gives a 0–1 range rather than 0–0, which a
            // QProgressBar draws as a busy indicator.
            barre->setRange(0, qMax(1, nombreEtapes));
            barre->setValue(0);
            barre->show();
        }
        QSaveFile sortie(fichier);
        if (!sortie.open(QIODevice::WriteOnly)) throw Erreur(sortie.errorString());
        ecrire(sortie, [&](int etape) {
            // Finishing step i shows i + 1, so after the last of n steps the bar is full at n.
            if (barre) barre->setValue(etape + 1);
            contexte.services.horloge.traiterEvenements();
        });
        // Without a successful commit, the QSaveFile drops its temporary file and any existing
        // target stays as it was.
        if (!sortie.commit()) throw Erreur(sortie.errorString());
        ecrit = true;
    } catch (const std::exception& e) {
        if (barre) barre->hide();
        dialogues.erreur(u"Erreur lors de l'exportation vers le fichier "_qs + fichier + u" : "_qs + texteErreur(e));
        return {};
    }
    if (barre) barre->hide();
    if (ecrit) dialogues.information(u"Le fichier est disponible dans "_qs + fichier);
    return fichier;
}

QString exporterListe(ContexteEcrans& contexte, const ModeleListe& modele, const QList<TColonneGrille>& colonnes,
    QProgressBar* barre, QWidget* vue)
{
    // One progress step per record of the model.
    return exporterTableur(
        contexte, modele.rowCount(),
        [&](QIODevice& sortie, const std::function<void(int)>& apresEtape) {
            ecrireListe(sortie, modele, colonnes, apresEtape);
        },
        barre, vue);
}

} // namespace velorin
