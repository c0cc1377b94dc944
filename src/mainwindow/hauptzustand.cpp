/*
 * Runs a modal dialog through an installed runner, otherwise through exec().
 */
#include "mainwindow/hauptzustand.h"

#include <QDialog>

int ModalAusführen(QDialog& dialog)
{
    if (ModalerDialogAusführer)
        return ModalerDialogAusführer(dialog);
    return dialog.exec();
}
