#pragma once
// The stored form of a password: a byte form that differs from the plain text and that only
// this pair of routines turns back into it. It keeps a password from being read at a glance in
// a settings file; it is no encryption.

#include <QByteArray>
#include <QString>

QByteArray PasswordToStoredForm(const QString& aPassword);
// The plain text of a stored form; empty for an empty or malformed form.
QString StoredFormToPassword(const QByteArray& aStoredForm);
