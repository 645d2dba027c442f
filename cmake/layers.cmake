# The layers of the console, bottom to top. The code of a layer includes the
# headers of its own layer and of the layers below it, never of one above.
# Each layer is the static library qavo_<layer>, which links only the layers
# below it. cmake/check_layers.cmake holds every file to this table.
set(QAVO_LAYERS core app ui_base ui_views ui_shell)

# Layers that link no Qt: their files include no <Q...> header.
set(QAVO_QT_FREE_LAYERS core app)

# What belongs to each layer:
#   "folder/"      every file under src/folder/;
#   "*_suffix"     every unit (a header and its source) whose name ends so,
#                  in whatever folder: the decisions of a feature stand
#                  beside its windows and still below them;
#   "folder/file"  one unit (a path under src/ without its extension).
# A unit named wins over a name pattern, which wins over a folder.

# The host link and what it fills: OS glue and the interfaces the windows
# implement, the system model, the protocol and its worker, the database
# and the files.
set(QAVO_LAYER_core
  platform/
  model/
  link/
  persistence/
)

# The application without Qt: the console core and session, the start-up
# read, the services a view is given, and the decisions of every window.
set(QAVO_LAYER_app
  app/
  *_logic
)

# What every window uses: the skinned controls, the interface of a view,
# the Qt glue (the GUI thread's dispatch and waits, message boxes, the UI
# bus), the looks, the progress dialog, the report list, the dialog looks.
set(QAVO_LAYER_ui_base
  ui/
  widgets/
)

# The views and dialogs.
set(QAVO_LAYER_ui_views
  console/
  users/
  maintenance/
  editors/
)

# The shell: application, main window, navigation pane, picture views, the
# fault warning.
set(QAVO_LAYER_ui_shell
  shell/
)
