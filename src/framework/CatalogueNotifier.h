// Tells open lists that the field catalogue was read again (display names changed).
#pragma once
#include <QObject>

namespace tyke {

class FrameworkContext;

class CatalogueNotifier : public QObject {
    Q_OBJECT
public:
    static CatalogueNotifier &instance();
    // Reloads the field catalogue of the context and tells every open list.
    static bool ReloadFieldCatalogue(FrameworkContext &context);

signals:
    void fieldCatalogueReloaded();
};

} // namespace tyke
