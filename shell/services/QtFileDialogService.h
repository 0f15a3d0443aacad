#pragma once

#include "shell/services/FileDialogService.h"

class QFileDialog;

// Real file dialogs.
class QtFileDialogService : public FileDialogService
{
public:
    // Sets a dialog up as ApriSalvaFile shows it (its title and folder given already).
    static void prepare(QFileDialog &dialog, Mode mode, const QString &fileName, const QList<Filter> &filters,
                        const QString &defaultExtension);

    QString ApriSalvaFile(QWidget *owner, Mode mode, const QString &title, const QString &fileName,
                          const QList<Filter> &filters, const QString &initialFolder,
                          const QString &defaultExtension) override;
};
