# SDA labels (PDF and ZPL), manifests and the printing workflow.
target_sources(corvane_core PRIVATE
  sdautil.cpp
  etichettezpl.cpp
  stampalabelclient.cpp
  manifest.cpp
  stampaetichette.cpp
)
