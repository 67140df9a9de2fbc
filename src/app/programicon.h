#pragma once
#include <QIcon>

// The program's icon: the 34 x 33 picture and, for task switchers and docks
// that draw larger or smaller, the icon theme's sizes from 16 to 256, each
// drawn at its own size.
QIcon ProgramIcon();
