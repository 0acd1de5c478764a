// TRenameGrid: the two-column grid of directory rename rules, search text and replacement. The
// Insert key (or Down on the last row) adds a row, Ctrl+Delete removes the selected one, and a
// search text that another row already has is refused with a message.
#pragma once

#include <QStringList>
#include <QTableWidget>
#include <functional>

class TRenameGrid : public QTableWidget {
public:
  explicit TRenameGrid(QWidget *parent);

  // One row per "search=replacement" line (a line without "=" is all search text).
  void SetLines(const QStringList &lines);
  // The rows as "search=replacement" lines; rows left wholly empty are skipped.
  QStringList Lines() const;
  // Adds an empty row at the end and starts editing its search text.
  void AddRow();
  // Removes the selected row.
  void DeleteRow();

  // Shows why an edit was refused.
  std::function<void(const QString &message)> ShowError;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void NameChanged(QTableWidgetItem *item);
  void SetRow(int row, const QString &name, const QString &value);
  bool filling_ = false;
};
