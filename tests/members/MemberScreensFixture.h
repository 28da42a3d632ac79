// A signed-in studio for the member screens: database, catalogue, rights, options and a page control.
#pragma once
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tyke::test {

// Catches message boxes and questions while it lives, so a test never waits for a click: the texts
// are kept in shown and asked, and every question gets the value of answer, which is no unless a
// test changes it. The destructor sets the interceptor to null and does not bring back an earlier
// one, so two of these must not overlap.
struct Messages {
    QStringList shown;
    QStringList asked;
    bool answer = false;
    // Both lambdas hold this, so the object has to stay where it was built.
    MessageInterceptor interceptor{[this](MessageKind, const QString &t) { shown << t; },
                                   [this](const QString &q) { asked << q; return answer; }};
    Messages() { setMessageInterceptor(&interceptor); }
    ~Messages() { setMessageInterceptor(nullptr); }
    QString all() const { return shown.join(QLatin1Char('|')); }
};

// Members are built in the order written, and later ones use earlier ones: the catalogue needs the
// database, the rights need the catalogue and the host needs the pages. The context points into
// this object, so forms opened with ctx must be gone before the studio is.
struct MemberStudio {
    Messages msgs;
    TestDatabase t;
    TCatalogue catalogue{t.db()};
    TRightControl rights{t.db(), catalogue};
    TOptionStore options{t.db()};
    TPageControl pages;
    PageControlHost host{pages, &catalogue};
    QTemporaryDir dir;
    FrameworkContext ctx;
    qint64 userId = 0;

    // file: a studio in a file, which readers off the window's thread can open too.
    explicit MemberStudio(const QString &file = {}) : t(file)
    {
        EXPECT_TRUE(catalogue.LoadTableCatalogue());
        EXPECT_TRUE(catalogue.LoadRelationCatalogue());
        EXPECT_TRUE(catalogue.LoadFieldCatalogue());
        // The person with the lowest id acts as the signed-in user.
        userId = t.scalar(QStringLiteral("SELECT MIN(ID) FROM U_Personnel")).toLongLong();
        EXPECT_TRUE(options.Load(userId));
        ctx.db = &t.db();
        ctx.catalogue = &catalogue;
        ctx.rights = &rights;
        ctx.options = &options;
        ctx.pages = &host;
        ctx.personnelId = userId;
        ctx.userDataDir = dir.path() + QLatin1Char('/');
        ctx.cacheDir = dir.path() + QLatin1Char('/');
    }
    void setOption(const char *key, const QString &value) { EXPECT_TRUE(options.SetOption(QLatin1String(key), value, true)); }
    // The values text fills Discount, Times, Account and Credited, in that order, as SQL. The path
    // is the parent's path plus the new id: under ",5," id 9 gets ",5,9,", and a type without a
    // parent starts from a single comma.
    qint64 addType(const QString &name, qint64 parentId, const QString &values = QStringLiteral("NULL, NULL, NULL, NULL"))
    {
        // On an empty table MAX gives NULL, which reads as 0, so the first id is 1.
        const qint64 id = t.scalar(QStringLiteral("SELECT MAX(ID) FROM U_VIPType")).toLongLong() + 1;
        const QString parentPath = parentId
            ? t.scalar(QStringLiteral("SELECT Pedigree FROM U_VIPType WHERE ID = %1").arg(parentId)).toString()
            : QStringLiteral(",");
        t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, Closed, ParentID, Pedigree, Name, Discount, Times, Account, Credited, Exchange) "
                              "VALUES (") + QString::number(id) + QStringLiteral(", 0, ") + QString::number(parentId) + QStringLiteral(", '")
               + parentPath + QString::number(id) + QStringLiteral(",', '") + name + QStringLiteral("', ") + values + QStringLiteral(", 0)"));
        return id;
    }
    // extraCols and extraVals are pasted in as they are, so each has to begin with its own comma.
    // A typeId of 0 is stored as NULL.
    qint64 addMember(const QString &name, qint64 typeId = 0, const QString &extraCols = {}, const QString &extraVals = {})
    {
        const qint64 id = t.scalar(QStringLiteral("SELECT MAX(ID) FROM U_Member")).toLongLong() + 1;
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, VIPTypeID%1) VALUES (%2, 0, '%3', %4%5)")
                   .arg(extraCols).arg(id).arg(name).arg(typeId ? QString::number(typeId) : QStringLiteral("NULL"), extraVals));
        return id;
    }
};

} // namespace tyke::test
