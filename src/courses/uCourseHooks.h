#pragma once
// The courses area's answers to what the users area (below it) asks of courses: the standard
// courses and the course cache (SetCourseServices), the login user's course look-ups
// (SetLoginUserCourses) and the standard-course kind of a unique course id
// (SetStdCourseIndexLookup). The start-up installs them once; tests install them the same way.

// Installs the three; installing again changes nothing.
void InstallCourseHooks();
// Removes them (every look-up then answers as before start-up).
void UnInstallCourseHooks();
