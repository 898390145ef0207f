#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace velorin {

// One Velorin per data folder and workstation: two would each believe they alone write the
// folder's files of this workstation (its marker, its backups, its settings). The first start
// holds a lock named after the folder and listens under the same name; a second start asks it
// to come to the front and ends.
class InstanceUnique : public QObject {
    Q_OBJECT
public:
    explicit InstanceUnique(const QString& dossierDonnees, QObject* parent = nullptr);
    ~InstanceUnique() override;

    enum class Resultat {
        Premiere, // this start holds the folder
        AutreAuPremierPlan, // another start holds it and came to the front
        AutreMuette, // another start holds it but did not answer
    };
    Resultat prendre();

    // Called in the first start when a later one asked for it.
    std::function<void()> surDemande;

    // The lock file and the listening name of a data folder on this workstation.
    static QString cle(const QString& dossierDonnees);

private:
    QString cle_;
    std::unique_ptr<QLockFile> verrou_;
    QLocalServer* serveur_ = nullptr;
};

} // namespace velorin
