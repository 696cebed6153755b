import { z } from "zod";

/** The sign-in form: both fields are required, checked when the form is sent. */
export const signInSchema = z.object({
  userName: z.string().trim().min(1, { error: "El nombre de usuario es obligatorio" }),
  password: z.string().min(1, { error: "La contraseña es obligatoria" }),
});

export type SignInValues = z.infer<typeof signInSchema>;
