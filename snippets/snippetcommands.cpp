// The snippet commands of the main window.

#include "app/LOGOMAIN.h"

void Thtmledit::but1Execute() {}
void Thtmledit::but2Execute() {}
void Thtmledit::but3Execute() {}
void Thtmledit::but4Execute() {}
void Thtmledit::but5Execute() {}
void Thtmledit::but6Execute() {}
void Thtmledit::but7Execute() {}
void Thtmledit::but8Execute() {}
void Thtmledit::but9Execute() {}
void Thtmledit::but10Execute() {}
void Thtmledit::but11Execute() {}
void Thtmledit::but12Execute() {}
void Thtmledit::but13Execute() {}
void Thtmledit::but14Execute() {}
void Thtmledit::but15Execute() {}
void Thtmledit::but16Execute() {}
void Thtmledit::ToolButton7Click() {}
void Thtmledit::ToolButton8Click() {}
void Thtmledit::ToolButton9Click() {}
void Thtmledit::ToolButton10Click() {}
void Thtmledit::ToolButton11Click() {}
void Thtmledit::ToolButton12Click() {}
void Thtmledit::ToolButton13Click() {}
void Thtmledit::ICQ2Click() {}
void Thtmledit::N62Click() {}
void Thtmledit::N63Click() {}
void Thtmledit::ICQ3Click() {}
void Thtmledit::N59Click() {}
void Thtmledit::N60Click() {}
