import type { ReportHeader } from "../../bridge/types";
import { Painel } from "../../widgets/Painel";
import { FolhaDeAcompanhamento } from "./FolhaDeAcompanhamento";
import { imprimirFolhaDeitada, notaDaFicha } from "./history_view";
import type { FichaDeAcompanhamento } from "./types";

export const COLUNAS_POR_FOLHA = [4, 6, 8, 12] as const;

// The follow-up sheet with its column count and its landscape print. The
// print waits while the sheet shown is being read again (after a store, or
// for another column count), so that the paper never has what was removed.
export function PainelDaFicha({
  nome,
  cabecalho,
  ficha,
  emDia,
  colunas,
  aoMudarColunas,
}: {
  nome: string;
  cabecalho: ReportHeader;
  ficha: FichaDeAcompanhamento;
  emDia: boolean;
  colunas: number;
  aoMudarColunas: (n: number) => void;
}) {
  return (
    <Painel
      titulo="Ficha de acompanhamento"
      largo
      acao={
        <div className="acoes">
          <label className="campo linha-retorno">
            <span>Consultas por folha</span>
            <select value={colunas} onChange={(e) => aoMudarColunas(Number(e.target.value))}>
              {COLUNAS_POR_FOLHA.map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
            </select>
          </label>
          <button type="button" className="secundario" disabled={!emDia} onClick={imprimirFolhaDeitada}>
            Imprimir folha
          </button>
        </div>
      }
    >
      <p className="nota">{notaDaFicha(ficha)}</p>
      <FolhaDeAcompanhamento nome={nome} cabecalho={cabecalho} ficha={ficha} />
    </Painel>
  );
}
