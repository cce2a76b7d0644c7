// The floor for the program's first window: a plain Qt Widgets main window of the same size with a
// menu bar, a status bar and a table over a lazy model of 5,407 rows (the CET-6 list's length),
// nothing else. bench/startup_peers.sh measures it beside the program so its figures read as a ratio.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>

namespace {

// Rows made up when asked for, as a list over a database would give them.
class LazyRows final : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5407; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? QStringLiteral("word%1").arg(index.row())
                                   : QStringLiteral("v. 释义 %1").arg(index.row());
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("基础设置"))->addAction(QStringLiteral("退出系统"));
    window.menuBar()->addMenu(QStringLiteral("学习"))->addAction(QStringLiteral("今日复习"));
    window.statusBar()->showMessage(QStringLiteral("共 5407 个单词"));
    LazyRows rows;
    auto* table = new QTableView(&window);
    table->setModel(&rows);
    table->verticalHeader()->hide();
    window.setCentralWidget(table);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
