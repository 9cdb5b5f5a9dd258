import type { ReportHeader } from "../../bridge/types";
import { casasDecimais, formatarNumero } from "../../kit/numbers";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { NoPapel } from "../../widgets/NoPapel";
import { diaCurto, textoDaVariacao } from "./history_view";
import type { FichaDeAcompanhamento } from "./types";

// The printable sheet: one column per consultation, one row per measure. Its
// texts print as the program's PDF documents write them (NoPapel): the same
// rule on every paper.
export function FolhaDeAcompanhamento({
  nome,
  cabecalho,
  ficha,
}: {
  nome: string;
  cabecalho: ReportHeader;
  ficha: FichaDeAcompanhamento;
}) {
  if (ficha.dates.length === 0 || ficha.rows.length === 0) return null;
  const n = ficha.dates.length;
  return (
    <article className="laudo">
      <header>
        <CabecalhoDoLaudo cabecalho={cabecalho} noPapel />
        <h1>Ficha de acompanhamento</h1>
        <dl className="identificacao">
          <div>
            <dt>Paciente</dt>
            <dd>
              <NoPapel texto={nome.trim() || "—"} seVazio="—" />
            </dd>
          </div>
          <div>
            <dt>Consultas</dt>
            <dd>{ficha.omitted > 0 ? `${n} (as ${n} mais recentes)` : n}</dd>
          </div>
        </dl>
      </header>
      <section className="secao-laudo">
        <table className="segmentos acompanhamento">
          <thead>
            <tr>
              <th>Medida</th>
              {ficha.dates.map((d) => (
                <th key={d} className="num">
                  {diaCurto(d)}
                </th>
              ))}
              <th className="num">Variação</th>
            </tr>
          </thead>
          <tbody>
            {ficha.rows.map((l) => (
              <tr key={l.key}>
                <td>
                  <NoPapel texto={l.label} />
                  {l.unit && (
                    <small>
                      {" ("}
                      <NoPapel texto={l.unit} />)
                    </small>
                  )}
                </td>
                {l.values.map((v, i) => (
                  <td key={ficha.dates[i] ?? i} className="num">
                    {v === null ? "—" : formatarNumero(v, casasDecimais(l.unit, v))}
                  </td>
                ))}
                <td className="num">
                  {l.change === null ? "—" : <NoPapel texto={textoDaVariacao(l.change, l.unit)} />}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>
      <p className="nota-laudo">
        Variação da primeira à última consulta desta folha. Compare só exames feitos no mesmo aparelho e nas mesmas
        condições.
      </p>
    </article>
  );
}
