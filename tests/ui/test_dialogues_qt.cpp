#include "support/Modaux.h"

#include "ui/DialoguesQt.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

// A box raised while a maximised window is modal (the preview of a document) belongs to that
// window, so that it is drawn over it even when another program has the focus.
TEST(DialoguesQt, UneBoiteOuverteDepuisUnApercuLuiAppartient)
{
    DialoguesQt dialogues;
    QDialog apercu;
    apercu.setWindowState(Qt::WindowMaximized);
    QWidget* parent = nullptr;
    quandModal<QDialog>([&](QDialog* ouvert) {
        ASSERT_EQ(ouvert, &apercu);
        quandModal<QMessageBox>([&](QMessageBox* boite) {
            parent = boite->parentWidget();
            boite->accept();
        });
        dialogues.erreur(QStringLiteral("Le programme de messagerie n'a pas pu être ouvert."));
        apercu.accept();
    });
    apercu.exec();
    EXPECT_EQ(parent, &apercu);
}

// The compose box of a mail sent through the account shows what it is given and returns what
// the owner typed; cancelled, it returns nothing.
TEST(DialoguesQt, LaFenetreDuMailRendCeQueLOnATape)
{
    DialoguesQt dialogues;
    BrouillonMail brouillon{QStringLiteral("anne@example.org"), {}, QStringLiteral("Votre réservation"),
        QStringLiteral("Bonjour,"), QStringLiteral("Contrat_Morel.PDF")};
    quandModal<QDialog>([](QDialog* boite) {
        EXPECT_EQ(boite->objectName(), "ComposerMail");
        EXPECT_EQ(boite->findChild<QLineEdit*>("edA")->text(), "anne@example.org");
        boite->findChild<QLineEdit*>("edCopie")->setText(QStringLiteral(" agence@example.org "));
        boite->findChild<QPlainTextEdit*>("edCorps")->setPlainText(QStringLiteral("Bonjour Anne,\nà bientôt !"));
        if (const QString capture = qEnvironmentVariable("VELORIN_CAPTURE"); !capture.isEmpty())
            boite->grab().save(capture + "/composer-mail.png");
        boite->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(dialogues.composerMail(brouillon));
    EXPECT_EQ(brouillon.copie, "agence@example.org");
    EXPECT_EQ(brouillon.corps, QStringLiteral("Bonjour Anne,\nà bientôt !"));
    EXPECT_EQ(brouillon.objet, QStringLiteral("Votre réservation"));

    quandModal<QDialog>([](QDialog* boite) { boite->reject(); });
    EXPECT_FALSE(dialogues.composerMail(brouillon));
}
