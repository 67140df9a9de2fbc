#pragma once
#include <QList>
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// The program's rules work on 8-bit Windows-1250 text; widgets speak Unicode.
// These two functions are the only crossing between them.
namespace kit {

QString ToQt(std::string_view cp1250);
std::string FromQt(QStringView text);  // characters outside the code page become '?'
// The same into `out`, which is emptied first: a caller converting many short
// texts in a row keeps one buffer.
void FromQt(QStringView text, std::string& out);

}  // namespace kit
