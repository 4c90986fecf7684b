#pragma once

// The start of the tests of the database's own rules (what each login may do, values that
// can never be right, the schema's rules): a test database with the seeded catalog and a
// batch of 40 kg of enamel, and the superuser's reading of a value.
#include "support/builders.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <string>

class DbRulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        testsupport::seedEnamelBatch(db, 40);
    }
    std::string value(const QString &sql) const { return db.adminValue(sql).toStdString(); }

    // Worker 101's entry on Tuesday 5 March 2024 (operation 1, ten pieces at 12.345, eight
    // hours), written by the superuser; its key.
    qint64 addFixtureEntry(testsupport::Entry e = {.day = kTuesday}) { return testsupport::add(db, e); }

    static inline const QDate kTuesday{2024, 3, 5};
    testsupport::TestDatabase db;
};
