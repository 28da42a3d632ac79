// The member field of a voucher: the name, a button that opens the member select
// dialog, and a look-up when the person types a name, code, mobile or card number
// and leaves the field (or presses Enter).
#pragma once
#include "members/MemberLookup.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace tyke {

struct FrameworkContext;
class TfrmModalSelect;

class MemberNameField : public QWidget {
    Q_OBJECT
public:
    // withPersonnel: the look-up also reads the member's staff member.
    MemberNameField(FrameworkContext &context, bool withPersonnel, QWidget *parent = nullptr);

    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;

    qint64 memberId() const { return m_id; }
    QString memberName() const { return m_name; }
    // Sets the member without a look-up (a preset, or the record's own member).
    void setMember(qint64 id, const QString &name, const QString &cardNumber = QString());
    // Read-only with no select button (a preset member, an existing voucher).
    void setLocked(bool locked);

    // The look-up of what was typed; nothing happens while the text is still the member's name.
    void lookUp();
    // The member select dialog.
    void pick();

    // Tests and the gallery answer the select dialog instead of a person.
    std::function<bool(TfrmModalSelect &)> selectRun;

signals:
    // A member was found or picked (one row).
    void memberChosen(const tyke::MemberLookupResult &member);
    // No member, or several: the member is cleared.
    void memberCleared();

private:
    void choose(const MemberLookupResult &r);
    void clearMember();

    FrameworkContext &m_ctx;
    bool m_withPersonnel;
    qint64 m_id = 0;
    QString m_name;
    QString m_lastFailed; // the text that found no one or several, said once
};

} // namespace tyke
