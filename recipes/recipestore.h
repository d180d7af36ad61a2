#pragma once

#include <QString>
#include <QStringList>

// The recipe files on disk: one SQLite file a recipe, named after it with ".db", in the
// recipe folder ("D://programs//" where drive D: can hold it, else "C://programs//"),
// plus "lastreceipt.dat" naming the current recipe. Every recipe name from outside
// (the operator, a rename, "lastreceipt.dat") passes `nameRefusal` before it is made
// into a path, and the path must still lie in the folder; a description reaches SQL
// only as a bound value. Plain functions, callable from the GUI thread (the files are
// small and each call opens and closes its own connection).
namespace recipestore {

// The factory recipe: never rewritten, renamed, deleted or described anew.
QString factoryName();
bool isFactoryName(const QString &name);
// The description shown and stored for a recipe without one.
QString placeholder();

// Makes the recipe folder, "D://programs//" or else "C://programs//", and returns its
// Windows path; the path of the last try when neither can be made.
QString settleFolder();
// The host path of a Windows folder path; empty where its drive is missing.
QString hostFolder(const QString &windowsFolder);

// The operator's message when `name` cannot name a recipe file, else empty: empty or
// blank, one of \ / : * ? < > | ", a control character, "." or "..", or longer than a
// file name (with the engine's journal suffix) may be. Touches no file.
QString nameRefusal(const QString &name);
// The file of the recipe `name` in `folder` (host path); empty when the name is
// refused or the result would not lie directly in the folder.
QString filePath(const QString &folder, const QString &name);

// The recipe names in `folder` (its "*.db" files, hidden ones too, no links), sorted.
QStringList list(const QString &folder);
// Whether `folder` holds an entry that the panel's file system takes for the file of
// recipe `name`: there, names that differ only in letter case are one file.
bool nameTaken(const QString &folder, const QString &name);

// Creates the new recipe file `path` with its description table and one description
// row. Fails when the file exists already; a failure leaves no file behind.
bool create(const QString &path, const QString &description);
// The stored description, or the placeholder when the file, its table or its row is
// missing. Never creates the file.
QString readDescription(const QString &path);
// Replaces the stored description; false when nothing was written.
bool writeDescription(const QString &path, const QString &description);
// Removes a recipe file with what the engine may have left beside it; true when it is
// gone.
bool remove(const QString &path);
// Whether the file may be changed: it exists, this process may read and write it, and
// the file is not marked read-only (its owner's write bit is set), whoever runs the panel.
bool isWritable(const QString &path);

// "lastreceipt.dat": the name as Windows-1251 bytes, no terminator, no line end.
bool writeLastName(const QString &path, const QString &name);
// The name in the file (up to a zero byte), only when it passes `nameRefusal` and its
// recipe file exists in `folder`; else empty.
QString readLastName(const QString &path, const QString &folder);

} // namespace recipestore
