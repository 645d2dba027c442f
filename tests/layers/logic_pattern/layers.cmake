# The decisions of a feature stand beside its views, named *_logic, and
# belong to the layer below the views.
set(QAVO_LAYERS core views)
set(QAVO_QT_FREE_LAYERS core)
set(QAVO_LAYER_core logic/ *_logic)
set(QAVO_LAYER_views views/)
