// The message a typed measure earns against its plausible range.
import type { FaixaPlausivel } from "../bridge/types";
import { formatarNumero, lerNumero } from "./numbers";
import { useFaixas } from "./page_caches";

const limite = (n: number) => formatarNumero(n, Number.isInteger(n) ? 0 : 1);

export const NAO_E_NUMERO = "não é um número";

export function mensagemDaFaixa(
  faixas: ReadonlyMap<string, FaixaPlausivel> | null,
  texto: string,
  medida: string | undefined,
  livre: boolean | undefined,
  unidade?: string,
): string | null {
  if (livre || texto.trim() === "") return null;
  const n = lerNumero(texto, unidade);
  if (n === null) return NAO_E_NUMERO;
  const faixa = medida === undefined ? undefined : faixas?.get(medida);
  if (faixa && (n < faixa.min || n > faixa.max))
    return `fora do esperado (${limite(faixa.min)} a ${limite(faixa.max)} ${faixa.unit})`;
  return null;
}

// A field as typed, for the check made before storing.
export interface CampoConferido {
  rotulo: string;
  valor: string;
  unidade?: string;
  medida?: string;
  livre?: boolean;
}

// A typed number its field marks as outside the plausible range.
export interface ValorForaDoEsperado {
  rotulo: string;
  valor: string;
  unidade?: string;
  mensagem: string;
}

// The fields among these whose number lies outside the plausible range, in
// their order (what is no number is not sent, as before); read on every
// render, like a hook, with the same ranges the fields show.
export function useForaDoEsperado(campos: readonly CampoConferido[]): ValorForaDoEsperado[] {
  const faixas = useFaixas();
  return campos.flatMap((c) => {
    const mensagem = mensagemDaFaixa(faixas, c.valor, c.medida, c.livre, c.unidade);
    return mensagem && mensagem !== NAO_E_NUMERO
      ? [{ rotulo: c.rotulo, valor: c.valor.trim(), unidade: c.unidade, mensagem }]
      : [];
  });
}

// Reads the ranges through the page's cache, so it runs on every render of
// its field, like a hook. The number is read as the field's unit reads it.
export function conferirFaixa(texto: string, medida?: string, livre?: boolean, unidade?: string): string | null {
  return mensagemDaFaixa(useFaixas(), texto, medida, livre, unidade);
}
