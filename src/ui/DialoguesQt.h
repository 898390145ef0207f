#pragma once

#include "base/Dialogues.h"

class QWidget;

namespace velorin {

// The program's dialogs, with Qt message boxes and file dialogs.
class DialoguesQt : public Dialogues {
public:
    void information(const QString& texte) override;
    void avertissement(const QString& texte) override;
    void erreur(const QString& texte) override;
    bool question(const QString& texte) override;
    bool questionNonParDefaut(const QString& texte) override;
    Reponse questionAnnulable(const QString& texte) override;
    QString choisirDossier(const QString& invite, const QString& depart) override;
    QString choisirFichierAOuvrir(const QString& titre, const QString& depart, const QString& filtre) override;
    QString choisirFichierAEnregistrer(const QString& titre, const QString& depart, const QString& filtre) override;
    QColor choisirCouleur(const QColor& depart) override;
    bool composerMail(BrouillonMail& brouillon) override;
    int choisirDansListe(const QString& texte, const QStringList& lignes, const QString& valider) override;

    // The program is being ended (a session logout): the open dialogs are answered as
    // cancelled, and every later one at once without being shown, so that the shutdown
    // never waits for a click.
    static void abandonner();
    static bool abandonne();

private:
    static QWidget* parent();
};

} // namespace velorin
