#pragma once
// What the steps check on disk with tools of their own: programs of the
// system (iconv, xmllint) and the tests' Python readers, which read the
// files the console writes from their layouts alone.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvo::road {

// A program run to its end over the input.
struct ProgramRun
{
    int code = -1; // -1 when it did not run to its end
    QByteArray out;
    QByteArray err;
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {});

// One of the tests' Python readers (a path from the source folder).
ProgramRun RunReader(const char* script, const QStringList& arguments);

// config.xml as xmllint reads it: its UTF-16LE text made UTF-8 by iconv and
// its declaration renamed to that encoding. Empty when the document is
// well-formed, else what the tools said.
QString WhatXmlLintSays(const QString& path);

} // namespace korvo::road
