/*
 * Builds and runs a file open or save dialog from a list of filters. prepare turns each Filter
 * into a "description (pattern)" name filter and chooses the accept and file modes. When any
 * filter is marked executable, it switches to Qt's own dialog and installs ProgramsOnly, which is
 * switched on and off by whichever filter is selected. A handler on filterSelected keeps that
 * proxy and the default suffix in step with the chosen filter. ApriSalvaFile creates the dialog,
 * calls prepare, enlarges the dialog and its detail columns, and returns the first selected path,
 * or an empty string when nothing is chosen.
 */
#include "shell/services/QtFileDialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

namespace {

// Leaves out the files the user may not run while a filter of programs is chosen; folders
// stay, to be browsed. A name pattern cannot say this: programs here have no extension.
class ProgramsOnly : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Switches the program-only filtering on or off.
    void setOn(bool on)
    {
        // An unchanged state returns early, so re-selecting a filter does not refilter the whole
        // listing.
        if (on == m_on)
            return;
        m_on = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // While off, or over a source that is not a QFileSystemModel, every row passes and the
        // proxy changes nothing.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!m_on || !files)
            return true;
        const QModelIndex at = files->index(row, 0, parent);
        // Only the owner's execute bit counts. A file with mode rwxr-xr-x is listed and one with
        // rw-r--r-- is not, while any folder is listed.
        return files->isDir(at) || (files->permissions(at) & QFileDevice::ExeUser);
    }

private:
    bool m_on = false;
};

} // namespace

void QtFileDialogService::prepare(QFileDialog &dialog, Mode mode, const QString &fileName, const QList<Filter> &filters,
                                  const QString &defaultExtension)
{
    // "Scripts" with pattern "*.py" gives "Scripts (*.py)". The handler below finds a filter by
    // looking up this text, so both lists keep the same order.
    QStringList nameFilters;
    for (const Filter &f : filters)
        nameFilters << f.description + QStringLiteral(" (") + f.pattern + QLatin1Char(')');
    dialog.setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Stays null when no filter is executable, and the handler checks for that before using it.
    ProgramsOnly *programsOnly = nullptr;
    if (std::any_of(filters.cbegin(), filters.cend(), [](const Filter &f) { return f.executable; })) {
        // The desktop's own dialog would not take this filter: ours lists what it is asked to.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Parented to the dialog, so it is deleted along with it.
        programsOnly = new ProgramsOnly(&dialog);
        dialog.setProxyModel(programsOnly);
        // The first filter is the one selected at first, so the proxy starts on only if that
        // filter is executable.
        programsOnly->setOn(filters.constFirst().executable);
    }
    dialog.setNameFilters(nameFilters);
    // The lists and extension are copied into the handler, which outlives this call. Using the
    // dialog as context ends the connection when the dialog goes.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, nameFilters, programsOnly, defaultExtension](const QString &f) {
                         // Text that is not one of these filters gives -1, and that turns the
                         // proxy off.
                         const qsizetype i = nameFilters.indexOf(f);
                         if (programsOnly)
                             programsOnly->setOn(i >= 0 && filters.at(i).executable);
                         if (defaultExtension.isEmpty())
                             return;
                         // A name typed without an extension takes the one of the filter chosen.
                         const QString pattern = i >= 0 ? filters.at(i).pattern : QString();
                         // Only a single "*.ext" pattern sets a suffix. "*.xml" gives "xml", while
                         // "*.xml;*.txt" or "*" leave the current suffix in place.
                         if (pattern.startsWith(QStringLiteral("*.")) && !pattern.contains(QLatin1Char(';')))
                             dialog.setDefaultSuffix(pattern.mid(2));
                     });
    // The first suffix is the given extension, not one taken from the first filter.
    if (!defaultExtension.isEmpty())
        dialog.setDefaultSuffix(defaultExtension);
    // The name is resolved against the dialog's current folder, which is the initial folder passed
    // to the constructor.
    if (!fileName.isEmpty())
        dialog.selectFile(dialog.directory().filePath(fileName));
}

QString QtFileDialogService::ApriSalvaFile(QWidget *owner, Mode mode, const QString &title, const QString &fileName,
                                           const QList<Filter> &filters, const QString &initialFolder,
                                           const QString &defaultExtension)
{
    QFileDialog dialog(owner, title, initialFolder);
    prepare(dialog, mode, fileName, filters, defaultExtension);
    // Room for the names, sizes, types and dates of a folder as full as /usr/bin.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 480)));
    // When no child of that name exists, the column sizing is skipped.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        const QFontMetrics metrics(details->font());
        const int pad = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
        // Each column gets the width of its widest sample text plus two 'M' widths. The name
        // column then stretches into the rest.
        header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")) + pad);
        header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Python script")) + pad);
        header->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("30 Sep 2026 23:59:59")) + pad);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // A cancel, or an accept with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
