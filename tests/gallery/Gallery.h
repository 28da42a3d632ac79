// The screen gallery: every screen registered here is rendered to a PNG file.
// Add a screen by dropping a .cpp file into tests/gallery/ with
//
//     GALLERY_SCREEN("members-list") { return new TfrmMemberList(...); }
//
// The returned widget is shown off screen, grabbed and freed; data it needs can be
// tied to it with gallery::keepAlive.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace tyke::gallery {

using ScreenFactory = std::function<QWidget *()>;

struct Screen {
    QString name;
    ScreenFactory make;
};

std::vector<Screen> &screens();

struct Registrar {
    Registrar(const char *name, ScreenFactory make) { screens().push_back({QString::fromUtf8(name), std::move(make)}); }
};

// Keeps an object alive as long as the widget.
void keepAlive(QWidget *widget, std::shared_ptr<void> object);

} // namespace tyke::gallery

#define GALLERY_CAT2(a, b) a##b
#define GALLERY_CAT(a, b) GALLERY_CAT2(a, b)
#define GALLERY_SCREEN_IMPL(name, id)                                                                  \
    static QWidget *GALLERY_CAT(gallery_screen_, id)();                                                \
    static const ::tyke::gallery::Registrar GALLERY_CAT(gallery_registrar_, id)(name, &GALLERY_CAT(gallery_screen_, id)); \
    static QWidget *GALLERY_CAT(gallery_screen_, id)()
#define GALLERY_SCREEN(name) GALLERY_SCREEN_IMPL(name, __COUNTER__)
