// The setup screen's way into the tone-library window: the tone-library button of a chord setup
// and the Add and Edit buttons of the score question list. The window is not part of this build
// yet; the three handlers are the places where it will be opened, and do nothing until then.
#include "screens/setup/frExSetupMain.h"

void tExSetupMainFrame::Button_ToneLibraryClick()
{
}

void tExSetupMainFrame::Button_QuestionAddClick()
{
}

void tExSetupMainFrame::Button_QuestionEditClick()
{
}
