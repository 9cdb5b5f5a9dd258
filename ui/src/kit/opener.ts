// Addresses and files handed to the system through the window's opener.
import { invocar } from "../bridge/bridge";

export function abrirEndereco(endereco: string, programa?: string): Promise<void> {
  const argumentos: Record<string, unknown> = { url: endereco };
  if (programa !== undefined) argumentos.with = programa;
  return invocar<void>("plugin:opener|open_url", argumentos);
}

export function mostrarNaPasta(caminhos: string | string[]): Promise<void> {
  return invocar<void>("plugin:opener|reveal_item_in_dir", {
    paths: Array.isArray(caminhos) ? caminhos : [caminhos],
  });
}
