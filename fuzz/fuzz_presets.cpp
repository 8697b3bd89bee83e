  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
T  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
B  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
b  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
b  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
-  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
W  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
w  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
w  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
'  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
b  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
k  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
#  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
k  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
#  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
#  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
#  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
<  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
Q  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
B  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
>  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
#  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
<  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
b  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
>  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
V  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
I  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
{  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
I  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
}  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
V  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
T  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
O  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
I  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
8  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
_  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
_  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
{  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
<  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
|  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
|  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
>  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
2  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
5  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
6  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
*  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
2  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
4  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
Q  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
B  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
B  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
+  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
z  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
-  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
Q  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
B  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
&  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
Q  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
I  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
O  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
R  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
O  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
[  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
]  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
&  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
!  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
[  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
]  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
&  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
2  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
!  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
I  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
Q  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
D  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
-  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
>  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
"  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
-  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
>  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
W  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
T  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
V  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
7  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
E  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
S  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
P  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
A  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
/  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
y  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
h  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
w  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
c  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
R  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
F  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
m  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
X  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
M  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
x  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
L  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
V  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
v  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
7  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
1  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
,  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
l  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
f  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
g  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
i  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
!  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
=  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
p  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
.  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
C  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
s  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
d  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
:  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
a  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
b  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
o  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
(  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
)  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
e  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
t  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
u  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
r  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
n  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
   // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
0  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
;  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
}  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();

  // Every user preset written must read back.
  auto userPresets = [](const tCustomExSetupPresets& aPresets) {
    int count = 0;
    for (int i = 0; i < aPresets.Count(); ++i)
      count += aPresets.Items(i)->IsFactory() ? 0 : 1;
    return count;
  };
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (userPresets(again) != userPresets(presets))
    std::abort();
