// What framework screens need around them in a test: a fresh studio database,
// its catalogue, a page host and a private data folder, wired into a context.
#pragma once
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tyke::test {

struct FrameworkStudio {
    QTemporaryDir dir;
    TestDatabase t;
    TCatalogue catalogue{t.db()};
    TRightControl rights{t.db(), catalogue};
    TPageControl pages;
    PageControlHost host{pages, &catalogue};
    FrameworkContext ctx;

    // withRights: actions follow the rights of the signed-in person; without, all are allowed.
    // inFile: the studio lives in a file of the data folder, so lists read it on
    // worker threads as in the program; otherwise in memory, read on this thread.
    explicit FrameworkStudio(bool withRights = false, bool inFile = false)
        : t(inFile ? dir.filePath(QStringLiteral("Tykeshot.db")) : QString())
    {
        EXPECT_TRUE(catalogue.LoadTableCatalogue());
        EXPECT_TRUE(catalogue.LoadRelationCatalogue());
        EXPECT_TRUE(catalogue.LoadFieldCatalogue());
        ctx.db = &t.db();
        ctx.catalogue = &catalogue;
        ctx.pages = &host;
        if (withRights)
            ctx.rights = &rights;
        ctx.userDataDir = dir.path() + QLatin1Char('/');
        ctx.cacheDir = dir.path() + QLatin1Char('/');
    }
};

} // namespace tyke::test
