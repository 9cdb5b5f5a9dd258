// The window's folder dialog: the chosen folder, or null when cancelled.
import { invocar } from "../bridge/bridge";

export async function abrirDialogoDePasta(titulo: string): Promise<string | null> {
  const pasta = await invocar<unknown>("plugin:dialog|open", { directory: true, title: titulo });
  return typeof pasta === "string" ? pasta : null;
}
