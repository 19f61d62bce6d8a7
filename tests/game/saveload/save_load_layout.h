/*
 * Holds a script, kept as one C++ string, that turns what a screen does into an ordered list of
 * notes a test can compare. Start notes whether it was opened for saving or loading, builds the
 * buttons and the confirmation, then enters the title and buttons but leaves "Caution" out, so the
 * question first appears through Ask. Ask notes a name and enters "Caution"; Step notes a name and
 * exits it, so an entry that goes through Step also closes an open question. Act_ShowPage and
 * SelectPanel use neither and leave the confirmation as it is. Panels and buttons send their
 * commands back through their orders.
 */
#pragma once
// The layout script the save and load screen's tests run as "General/SaveLoad/SaveLoad.txt":
// every entry notes its name (with its panel parameter as "Name:Panel02"), the panels are
// coloured plates with a node for the thumbnail and a node "Off" that shows while the panel is
// disabled on a page the screen refuses whole, the detail display notes its eleven numbers and
// the scene title the screen gives it, the page buttons, "Exit" and "Cancel" send their commands,
// and the confirmation "Caution" with "Back/Yes" and "Back/No" shows while a question is asked.

namespace game_test {

// The compiler sees only a raw string, so a mistake in the script shows up when it is run, not
// when it is built, and a closing parenthesis directly followed by a double quote inside it would
// end the literal early. Note texts and their order are what a test can compare: Act_MoveStop with
// $from "Panel02" notes "Act_MoveStop:Panel02", and with the default it ends at the colon. One
// CDataDisplay makes thirteen notes: "Display", the eleven numbers in parameter order, then the
// title; a number left out is noted as -1. "Off" turns opaque only if PageRefused is nonzero when
// the panel is disabled.
inline constexpr const char kSaveLoadLayout[] = R"(
class CPanel
{
	int $no = -1;
	method CPanel(int $number = -1, int $type = 0)
	{
		operate $no = $number;
		CreateColor(name = "Plate", x = -61, y = -46, w = 128, h = 98, color = RGB(40, 56, 96));
		CreateNode(name = "Node", z = 1);
		CreateNode(name = "Off", z = 2, alpha = 0%);
	}
	method OnButton_Disable()
	{
		if (Int(GetStageValue("PageRefused")) != 0) { Opaque(to = "Off", alpha = 100%); }
	}
	method OnButton_Enable() { Opaque(to = "Off", alpha = 0%); }
	method OnButton_Focus()
	{
		System(order = @Focus(number = $no));
	}
	method OnButton_UnFocus()
	{
		System(order = @UnFocus(number = $no));
	}
}

class CDataDisplay
{
	method CDataDisplay(int $Type = -1, int $Page = -1, int $No = -1, int $GameType = -1,
		int $GameMonth = -1, int $GameDay = -1, int $Year = -1, int $Month = -1, int $Day = -1,
		int $Hour = -1, int $Min = -1)
	{
		Note(v = "Display");
		Note(v = $Type); Note(v = $Page); Note(v = $No);
		Note(v = $GameType); Note(v = $GameMonth); Note(v = $GameDay);
		Note(v = $Year); Note(v = $Month); Note(v = $Day); Note(v = $Hour); Note(v = $Min);
		Note(v = String(GetStageValue("SceneTitle")));
	}
}

motion Start(bool $IsSave = false)
{
	if ($IsSave) { Note(v = "Start:save"); } else { Note(v = "Start:load"); }
	CreateColor(name = "Title", x = 0, y = 0, w = 800, h = 50, color = RGB(24, 32, 64));
	CreateButtonEx(name = "Page1", x = 40, y = 540, tab = 201, order = @Page(number = 1));
	CreateButtonEx(name = "Page2", x = 120, y = 540, tab = 202, order = @Page(number = 2));
	CreateButtonEx(name = "Page3", x = 200, y = 540, tab = 203, order = @Page(number = 3));
	CreateButtonEx(name = "Page4", x = 280, y = 540, tab = 204, order = @Page(number = 4));
	CreateColor(name = "Page1/Face", w = 60, h = 30, color = RGB(200, 80, 80));
	CreateColor(name = "Page2/Face", w = 60, h = 30, color = RGB(80, 200, 80));
	CreateColor(name = "Page3/Face", w = 60, h = 30, color = RGB(80, 80, 200));
	CreateColor(name = "Page4/Face", w = 60, h = 30, color = RGB(200, 200, 80));
	CreateButtonEx(name = "Exit", x = 700, y = 540, tab = 210, order = @Exit());
	CreateColor(name = "Exit/Face", w = 80, h = 30, color = RGB(90, 90, 90));
	CreateButtonEx(name = "Cancel", x = 600, y = 540, tab = 211, order = @Cancel());
	CreateNode(name = "Caution", z = 50);
	CreateColor(name = "Caution/Back", x = 250, y = 250, w = 300, h = 100, color = RGB(250, 240, 200));
	CreateButtonEx(name = "Caution/Back/Yes", x = 40, y = 50, tab = 220, order = @Yes());
	CreateColor(name = "Caution/Back/Yes/Face", w = 80, h = 30, color = RGB(60, 160, 60));
	CreateButtonEx(name = "Caution/Back/No", x = 180, y = 50, tab = 221, order = @No());
	CreateColor(name = "Caution/Back/No/Face", w = 80, h = 30, color = RGB(160, 60, 60));
	Enter(to = "Title,Page1,Page2,Page3,Page4,Exit,Cancel", subject = "Group");
}

motion Ask(string $name = "")
{
	Note(v = $name);
	Enter(to = "Caution", subject = "Group");
}

motion Step(string $name = "")
{
	Note(v = $name);
	Exit(to = "Caution", subject = "Group");
}

motion Act_Enter() { Exit(to = "OldVision"); call Step(name = "Act_Enter"); }
motion Act_Exit() { call Step(name = "Act_Exit"); }
motion Act_ShowPage() { Enter(to = "Panel*", subject = "Group"); Note(v = "Act_ShowPage"); }
motion SelectPanel() { Note(v = "SelectPanel"); }
motion Act_MoveFrom() { call Step(name = "Act_MoveFrom"); }
motion Act_MoveTo() { call Step(name = "Act_MoveTo"); }
motion Act_MoveStop(string $from = "") { call Step(name = "Act_MoveStop:" + $from); }
motion Act_MoveEnd() { call Step(name = "Act_MoveEnd"); }
motion Act_CopyFrom() { call Step(name = "Act_CopyFrom"); }
motion Act_CopyTo() { call Step(name = "Act_CopyTo"); }
motion Act_CopyStop(string $from = "") { call Step(name = "Act_CopyStop:" + $from); }
motion Act_CopyEnd() { call Step(name = "Act_CopyEnd"); }
motion Act_DeleteFrom() { call Step(name = "Act_DeleteFrom"); }
motion Act_DeleteStop() { call Step(name = "Act_DeleteStop"); }
motion Act_DeleteCaution() { call Ask(name = "Act_DeleteCaution"); }
motion Act_DeleteCancel(string $target = "") { call Step(name = "Act_DeleteCancel:" + $target); }
motion Act_DeleteOK(string $target = "") { call Step(name = "Act_DeleteOK:" + $target); }
motion Act_DeleteEnd() { call Step(name = "Act_DeleteEnd"); }
motion Act_SaveCaution() { call Ask(name = "Act_SaveCaution"); }
motion Act_OverwriteCaution() { call Ask(name = "Act_OverwriteCaution"); }
motion Act_SaveCancel(string $target = "") { call Step(name = "Act_SaveCancel:" + $target); }
motion Act_SaveOK(string $target = "") { call Step(name = "Act_SaveOK:" + $target); }
motion Act_SaveEnd(string $target = "") { call Step(name = "Act_SaveEnd:" + $target); }
motion Act_LoadCaution() { call Ask(name = "Act_LoadCaution"); }
motion Act_LoadCancel(string $target = "") { call Step(name = "Act_LoadCancel:" + $target); }
motion Act_Load() { call Step(name = "Act_Load"); }
)";

}  // namespace game_test
