// The import wizard's window: five pages (start, target product, sources,
// mapping, import), the buttons to move between them, and the import itself
// running on a worker thread with a progress bar, a cancel and a log.
#pragma once
#include "importer/ImportMapping.h"
#include "importer/ImportRunner.h"
#include "importer/InstalledProducts.h"
#include "importer/SourceKind.h"
#include "importer/TargetDatabase.h"

#include <QDialog>
#include <QFutureWatcher>
#include <atomic>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

namespace tyke::importer {

class TfrmLoadwell : public QDialog {
    Q_OBJECT
public:
    // products: what discovery found (the caller reads the registry).
    explicit TfrmLoadwell(QVector<InstalledProduct> products, QWidget *parent = nullptr);
    ~TfrmLoadwell() override;

    // The two flags kept between runs (kelvo/Loadwell "StartPage", "AutoClose").
    static bool readFlag(const QString &name);
    static void writeFlag(const QString &name, bool on);

    int currentPage() const;   // 1 to 5
    // Steps as the buttons take them; false when a check refuses the move.
    bool goNext();
    bool goBack();
    // For the pages' actions (buttons and tests alike).
    bool addProduct();
    bool addSource(const QString &path);
    void setSourceKind(SourceKind kind);
    // Blocks until the fields of every source are read (tests, gallery).
    void waitForFields();
    void autoMapCurrent();
    void clearMapCurrent();
    void setClearTargets(bool on);
    // Starts the import (after the clearing questions); false when refused.
    bool finish();
    // Blocks until a running import has ended (tests).
    void waitForImport();
    const ImportResult &lastResult() const { return m_result; }
    QString logText() const;

    QComboBox *productCombo() const { return m_productCombo; }
    QLineEdit *addressEdit() const { return m_address; }
    QTreeWidget *productList() const { return m_productList; }
    QTreeWidget *sourceList() const { return m_sources; }
    QListWidget *fileList() const { return m_files; }
    QTableWidget *mappingTable() const { return m_mapping; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    QComboBox *personCombo() const { return m_personCombo; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct Target {
        InstalledProduct product;
        std::unique_ptr<TargetDatabase> db;
    };
    struct Source {
        QString path;
        SourceKind kind = SourceKind::Excel2007;
        QStringList tables;
        QString table;
        int target = -1;          // index into targetChoices()
        bool fieldsRead = false;
        QStringList fields;
        QString fieldError;
        ImportMapping mapping;
        QString mappedFor;        // table + target the mapping was made for
    };
    struct TargetTable {
        int product;
        QString table;
        QString caption;
    };

    QWidget *buildStartPage();
    QWidget *buildProductPage();
    QWidget *buildSourcePage();
    QWidget *buildMappingPage();
    QWidget *buildImportPage();
    void showPage(int page);
    void updateButtons();
    void refreshProductList();
    void refreshSourceList();
    void onProductChosen(int index);
    void testConnection();
    void moveProduct(int delta);
    void moveSource(int delta);
    void browseDatabase();
    void chooseSourceFile();
    QVector<TargetTable> targetTables() const;
    void enterMappingPage();
    void showFileMapping(int row);
    void storeMapping();
    void startReadingFields();
    void importFinished();
    void appendLog(const QString &line);
    void onProgress(const ImportProgress &p);

    QVector<InstalledProduct> m_products;
    bool m_noneFound = false;
    std::vector<Target> m_targets;
    std::vector<Source> m_sourceRows;
    int m_shownFile = -1;
    bool m_importing = false;
    bool m_imported = false;
    bool m_closing = false;
    std::atomic<bool> m_cancel{false};
    ImportResult m_result;
    QFutureWatcher<ImportResult> m_importWatch;
    QFutureWatcher<void> m_fieldsWatch;
    SourceKind m_sourceKind = SourceKind::Excel;

    QLabel *m_step = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back = nullptr, *m_next = nullptr, *m_finish = nullptr, *m_cancelButton = nullptr;
    QCheckBox *m_dontShow = nullptr, *m_autoClose = nullptr, *m_clear = nullptr;
    QComboBox *m_productCombo = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_browse = nullptr, *m_addProduct = nullptr;
    QTreeWidget *m_productList = nullptr;
    QButtonGroup *m_kinds = nullptr;
    QTreeWidget *m_sources = nullptr;
    QListWidget *m_files = nullptr;
    QTableWidget *m_mapping = nullptr;
    QComboBox *m_typeCombo = nullptr, *m_personCombo = nullptr;
    QLabel *m_personLabel = nullptr, *m_fieldsNote = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_log = nullptr;
};

} // namespace tyke::importer
