// Texts of the plain errors the cloud use cases throw; the screens show them as they are.
export const SCHEMA_MISSING = "El schema no existe";
export const SYNC_READ_ONLY = "El modelo de datos ya fue generado: el schema es de solo lectura";
export const SYNC_NO_TABLES = "Agrega al menos una tabla antes de guardar en la nube";
export const ALREADY_GENERATED = "El modelo de datos ya fue generado";
export const NOT_IN_CLOUD = "Primero guarda el schema en la nube";
