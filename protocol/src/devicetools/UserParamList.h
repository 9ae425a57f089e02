#pragma once
// The parameter lists of the device pages greyed out and back.

class CListCtrlStyled;
class QColor;

// Every row gets the colour as its background when enable is 1, else the
// system's colour of button faces; every row gets the background style;
// then the list is enabled or disabled.
void EnableParamList(CListCtrlStyled* list, int enable, const QColor& colour);
