/*
 * Runs the Google Test suite inside the application object, on the offscreen Qt platform unless
 * one is already chosen.
 */
#include "app/screens/ApplicationVelorin.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The run against the database server needs the server scripts/test starts.
    if (qgetenv("VELORIN_TEST_MOTEUR") == "postgresql" && qgetenv("VELORIN_TEST_SERVEUR").trimmed().isEmpty()) {
        std::fprintf(stderr, "Aucun serveur PostgreSQL de test (VELORIN_TEST_SERVEUR) : tests ignorés.\n");
        // A PostgreSQL run without server settings ends here with code 77, before the application
        // or any test starts.
        return 77;
    }
    velorin::ApplicationVelorin application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
