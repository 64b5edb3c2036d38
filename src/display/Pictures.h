#pragma once

#include <QImage>
#include <QString>

namespace metrolog {

// The PNG pictures of the program, read by file name from the resource
// folder. Each accessor loads its file on the first call and keeps it for
// the rest of the run; while the folder or the file is missing it returns a
// null QImage and tries again on the next call. User-interface thread only.

// "resources" beside the executable, else "../share/metrolog/resources"
// relative to it (an installed program). Empty without an application object.
QString resourceFolder();

// Points the accessors at another folder and forgets every picture kept so
// far; an empty folder restores the default. For tests: the program itself
// takes no options.
void setResourceFolder(const QString &folder);

// The picture of that file name in the resource folder, kept once found.
QImage resourcePicture(const QString &fileName);

QImage seg_a();
QImage seg_b();
QImage seg_c();
QImage seg_d();
QImage seg_e();
QImage seg_f();
QImage seg_g();
QImage dot();
QImage neg();
QImage piep_32();
QImage diode_32();
QImage plugs_usb_A_micro_usb32();
QImage exit_32();
QImage Info_32();
QImage start_32();
QImage stop_32();
QImage delete_32();
QImage save_32();
QImage table_321();
QImage plus_32();
QImage fit_32();
QImage minus_32();
QImage zoom_in_32();
QImage rewind2_32();
QImage rewind_32();
QImage forward_32();
QImage forward2_32();
QImage UT71B_370();
QImage usb_plug();
QImage Logo_KW_64();

} // namespace metrolog
