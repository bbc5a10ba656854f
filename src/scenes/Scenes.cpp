namespace ZelvarG { void registerScenesPlaceholder() {} }
