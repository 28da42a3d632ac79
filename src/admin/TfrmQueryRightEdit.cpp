/*
 * Edits a query group on two pages, one for name and remark and one for the people chosen. The
 * constructor only builds the window, so load must be called, and must succeed, before the editor
 * is shown. Saving works on a copy, and the group handed out to the caller changes only once the
 * store reports success.
 */
#include "admin/TfrmQueryRightEdit.h"

#include "admin/TframeSelectPersonnel.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "resources/StringTable.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString r(const char *key) { return Str(QStringLiteral("RightEdit/") + QLatin1String(key)); }
} // namespace

TfrmQueryRightEdit::TfrmQueryRightEdit(Database &db, qint64 id, QWidget *parent) : TfrmModalSet(parent), m_db(db)
{
    m_group.id = id;
    setWindowTitle(r("QueryTitle") + QStringLiteral(" - ") + (id > 0 ? r("TitleEdit") : r("TitleNew")));
    setBanner(QStringLiteral("BITMAP_Right"));
    pages = new QTabWidget(this);
    body()->addWidget(pages, 1);

    auto *basic = new QWidget(pages);
    auto *form = new QFormLayout(basic);
    edtName = new QLineEdit(basic);
    memRemark = new QPlainTextEdit(basic);
    auto *nameLabel = new QLabel(r("GroupName"), basic);
    nameLabel->setBuddy(edtName);
    form->addRow(nameLabel, edtName);
    form->addRow(r("GroupRemark"), memRemark);
    pages->addTab(basic, r("PageBasic"));

    auto *detail = new QWidget(pages);
    auto *dl = new QVBoxLayout(detail);
    chooser = new TframeSelectPersonnel(m_db, detail);
    dl->addWidget(chooser);
    pages->addTab(detail, r("PageDetail"));
    // Only a suggestion for a new group; load replaces it with the stored name of an existing one.
    edtName->setText(r("DefaultQueryName"));
    resize(620, 500);
}

// An id of 0 means a new group: nothing is read, and the chooser starts with the people of a fresh
// record.
bool TfrmQueryRightEdit::load()
{
    if (m_group.id > 0) {
        if (!RightGroupStore::loadQueryGroup(m_db, m_group.id, &m_group))
            return false;
        edtName->setText(m_group.name);
        memRemark->setPlainText(m_group.remark);
    }
    chooser->setChosenList(m_group.people);
    return true;
}

// Each refusal first turns to the page with the missing entry, since the person may be looking at
// the other one.
bool TfrmQueryRightEdit::ValidateAndSave()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        pages->setCurrentIndex(0);
        edtName->setFocus();
        ShowInformation(this, r("RequiredFormat").arg(CleanCaption(r("GroupName")).remove(QLatin1Char('*'))));
        return false;
    }
    // A lone comma is the chooser's list with nobody in it, so comparing with an empty string
    // would let an empty group through.
    if (chooser->chosenList() == QLatin1String(",")) {
        pages->setCurrentIndex(1);
        ShowInformation(this, r("RequiredFormat").arg(r("ChosenCaption")));
        return false;
    }
    QueryGroupData edited = m_group;
    edited.name = name;
    edited.remark = memRemark->toPlainText().trimmed();
    edited.people = chooser->chosenList();
    switch (RightGroupStore::saveQueryGroup(m_db, edited)) {
    case RightGroupStore::Result::Done:
        // Taken over only now, so that after a refused or failed save group() still gives what was
        // there before.
        m_group = edited;
        return true;
    case RightGroupStore::Result::BuiltIn:
        ShowInformation(this, r("BuiltInLocked"));
        return false;
    case RightGroupStore::Result::Failed:
        return false;
    }
    return false;
}

} // namespace tyke
