// The program's icon, drawn by the program itself as the desktop's SVG icon shows it (a disc
// and an arrow), so that every window and the about page carry it without an image plug-in.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
