// A signed-in studio for the administration screens: database, catalogue,
// rights, options, a page control, and messages answered by the test.
#pragma once
#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tyke::test {

// Registers itself for as long as it lives and records what the program shows and asks. The
// lambdas hold "this", so an object must stay where it was built and not be copied or moved.
struct AdminMessages {
    QStringList shown;
    QStringList asked;
    // The reply to every question; a test may change it between two steps.
    bool answer = true;
    MessageInterceptor interceptor{[this](MessageKind, const QString &t) { shown << t; },
                                   [this](const QString &q) {
                                       asked << q;
                                       return answer;
                                   }};
    AdminMessages() { setMessageInterceptor(&interceptor); }
    ~AdminMessages() { setMessageInterceptor(nullptr); }
    QString all() const { return shown.join(QLatin1Char('|')); }
};

// The order of the members is the order of construction. Messages are caught before the database
// opens and until it is gone, and the catalogue, rights and options follow the database they work
// on.
struct AdminStudio {
    AdminMessages msgs;
    TestDatabase t;
    TCatalogue catalogue{t.db()};
    TRightControl rights{t.db(), catalogue};
    TOptionStore options{t.db()};
    TPageControl pages;
    PageControlHost host{pages, &catalogue};
    QTemporaryDir dir;
    FrameworkContext ctx;

    AdminStudio()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(catalogue.LoadTableCatalogue());
        EXPECT_TRUE(catalogue.LoadRelationCatalogue());
        EXPECT_TRUE(catalogue.LoadFieldCatalogue());
        ctx.db = &t.db();
        ctx.catalogue = &catalogue;
        ctx.rights = &rights;
        ctx.options = &options;
        ctx.pages = &host;
        // The trailing slash lets file names be appended directly.
        ctx.userDataDir = dir.path() + QLatin1Char('/');
        ctx.cacheDir = dir.path() + QLatin1Char('/');
        // Tests start as person 1 with rights switched off; those about limits call signInAs()
        // again.
        signInAs(1, false);
    }
    // The person whose rights the screens follow; useRight is the option "UseRight".
    void signInAs(qint64 personnelId, bool useRight)
    {
        // The store writes over the rows it has read: read first.
        EXPECT_TRUE(options.Load(personnelId));
        EXPECT_TRUE(options.SetOption(QStringLiteral("UseRight"), useRight ? QStringLiteral("True") : QStringLiteral("False"), true));
        // The same useRight value goes to the stored option and to the loaded rights, so the two
        // cannot disagree.
        EXPECT_TRUE(rights.LoadRights(personnelId, useRight));
        ctx.personnelId = personnelId;
    }
    // Takes a table name, optionally with a condition: "U_Member WHERE ID > 10" completes the
    // statement.
    qint64 count(const QString &where) { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + where).toLongLong(); }
    QString text(const QString &sql) { return t.scalar(sql).toString(); }
};

} // namespace tyke::test
