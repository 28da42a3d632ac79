// A signed-in desk over a studio database, as most gallery screens need it:
// catalogue, rights and options of person 1, a page host and the context.
#pragma once
#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "rights/TRightControl.h"

#include <QTemporaryDir>
#include <memory>

namespace tyke::gallery {

struct GalleryDesk {
    QTemporaryDir dir; // declared first: the database may live in it
    std::unique_ptr<Database> db;
    std::unique_ptr<TCatalogue> catalogue;
    std::unique_ptr<TRightControl> rights;
    std::unique_ptr<TOptionStore> options;
    std::unique_ptr<TPageControl> pages;
    std::unique_ptr<PageControlHost> host;
    FrameworkContext ctx;

    // Call once db holds the studio's rows.
    void openDesk()
    {
        catalogue = std::make_unique<TCatalogue>(*db);
        catalogue->LoadTableCatalogue();
        catalogue->LoadRelationCatalogue();
        catalogue->LoadFieldCatalogue();
        rights = std::make_unique<TRightControl>(*db, *catalogue);
        options = std::make_unique<TOptionStore>(*db);
        options->Load(1);
        pages = std::make_unique<TPageControl>();
        host = std::make_unique<PageControlHost>(*pages, catalogue.get());
        ctx.db = db.get();
        ctx.catalogue = catalogue.get();
        ctx.rights = rights.get();
        ctx.options = options.get();
        ctx.pages = host.get();
        ctx.personnelId = 1;
        ctx.userDataDir = dir.path() + QLatin1Char('/');
        ctx.cacheDir = dir.path() + QLatin1Char('/');
    }
};

} // namespace tyke::gallery
