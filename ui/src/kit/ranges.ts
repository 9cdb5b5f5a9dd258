// The message a typed measure earns against its plausible range.
import type { FaixaPlausivel } from "../bridge/types";
import { formatarNumero, lerNumero } from "./numbers";
import { useFaixas } from "./page_caches";

const limite = (n: number) => formatarNumero(n, Number.isInteger(n) ? 0 : 1);

export function mensagemDaFaixa(
  faixas: ReadonlyMap<string, FaixaPlausivel> | null,
  texto: string,
  medida: string | undefined,
  livre: boolean | undefined,
  unidade?: string,
): string | null {
  if (livre || texto.trim() === "") return null;
  const n = lerNumero(texto, unidade);
  if (n === null) return "não é um número";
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

// A typed value its field marks: no number, or outside the plausible range.
export interface ValorForaDoEsperado {
  rotulo: string;
  valor: string;
  unidade?: string;
  mensagem: string;
}

// The fields among these whose value the field marks, in their order; read
// on every render, like a hook, with the same ranges the fields show.
export function useForaDoEsperado(campos: readonly CampoConferido[]): ValorForaDoEsperado[] {
  const faixas = useFaixas();
  return campos.flatMap((c) => {
    const mensagem = mensagemDaFaixa(faixas, c.valor, c.medida, c.livre, c.unidade);
    return mensagem ? [{ rotulo: c.rotulo, valor: c.valor.trim(), unidade: c.unidade, mensagem }] : [];
  });
}

// Reads the ranges through the page's cache, so it runs on every render of
// its field, like a hook. The number is read as the field's unit reads it.
export function conferirFaixa(texto: string, medida?: string, livre?: boolean, unidade?: string): string | null {
  return mensagemDaFaixa(useFaixas(), texto, medida, livre, unidade);
}
