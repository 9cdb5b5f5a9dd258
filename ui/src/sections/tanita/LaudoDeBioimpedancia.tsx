import type { ReportHeader } from "../../bridge/types";
import { formatarNumero } from "../../kit/numbers";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import {
  CLASSES_DE_GORDURA,
  dataEHora,
  NIVEIS_DE_ATIVIDADE,
  notaDaRazao,
  ORIENTACOES_DE_PESO,
  ROTULOS_DO_IMC,
  SITUACOES_DA_AGUA,
} from "./bioimpedance_texts";
import type { Avaliacao, RazaoComReferencia } from "./types";

const f = formatarNumero;
const presente = (v: number | null | undefined): v is number => v !== null && v !== undefined;
const ouTraco = (v: number | null | undefined, casas: number) => (presente(v) ? f(v, casas) : "—");

function LinhaDeSegmento({
  rotulo,
  gordura,
  musculo,
  volume,
  discreta,
}: {
  rotulo: string;
  gordura: number | null;
  musculo: number | null;
  volume: number | null;
  discreta?: boolean;
}) {
  if (!presente(gordura) && !presente(musculo) && !presente(volume)) return null;
  return (
    <tr className={discreta ? "discreta" : undefined}>
      <td>{rotulo}</td>
      <td className="num">{ouTraco(gordura, 1)}</td>
      <td className="num">{ouTraco(musculo, 1)}</td>
      <td className="num">{ouTraco(volume, 0)}</td>
    </tr>
  );
}

function LinhaDeRazao({ rotulo, v, comparacao, medida }: { rotulo: string; v: number | null; comparacao: string; medida?: string }) {
  if (!presente(v)) return null;
  return <LinhaDoLaudo rotulo={rotulo} valor={f(v, 3)} nota={notaDaRazao(v, comparacao)} medida={medida} />;
}

function LinhaDeReferencia({ rotulo, razao }: { rotulo: string; razao: RazaoComReferencia | null }) {
  if (!razao) return null;
  return (
    <LinhaDoLaudo
      rotulo={rotulo}
      valor={f(razao.value, 2)}
      nota={`esperado para o IMC: ${f(razao.reference, 2)} · diferença de ${f(razao.value - razao.reference, 2)}`}
    />
  );
}

// The printable body-composition report of one weighing.
export function LaudoDeBioimpedancia({ laudo, nome, cabecalho }: { laudo: Avaliacao; nome: string; cabecalho: ReportHeader }) {
  const { measurement: m, minor, weight, bmi, bodyFat, visceralFat, segments, volumes, ratios } = laudo;
  const { bone, bodyWater, metabolicAge, fatIntake } = laudo;
  const orientacao = ORIENTACOES_DE_PESO[weight.advice] ?? weight.advice;
  const atividade = m.activityLevel;
  return (
    <article className="laudo">
      <CabecalhoDoLaudo cabecalho={cabecalho} />
      <h1>Composição corporal por bioimpedância</h1>
      {minor && (
        <p className="avisos">
          Menor de 18 anos: as faixas de referência deste laudo são de adulto, então o app não classifica IMC nem gordura e não
          sugere peso de referência. Em criança e adolescente, IMC e gordura se leem por curva de crescimento (OMS, referência
          de 5 a 19 anos).
        </p>
      )}
      <dl className="identificacao">
        <dt>Paciente</dt>
        <dd>{nome.trim() || "—"}</dd>
        <dt>Data do exame</dt>
        <dd>{dataEHora(m.measuredAt)}</dd>
        <dt>Sexo</dt>
        <dd>{m.sex === "male" ? "Masculino" : "Feminino"}</dd>
        <dt>Idade</dt>
        <dd>{`${ouTraco(m.ageYears, 0)} anos`}</dd>
        <dt>Aparelho</dt>
        <dd>{`Tanita ${m.model || "—"} · slot ${m.slot}`}</dd>
      </dl>

      <section className="secao-laudo">
        <h2>Medidas</h2>
        <LinhaDoLaudo rotulo="Altura" valor={`${ouTraco(m.heightCm, 1)} cm`} />
        <LinhaDoLaudo rotulo="Peso" valor={`${f(m.weightKg, 1)} kg`} nota={`${f(weight.pounds, 1)} lb`} />
        <LinhaDoLaudo
          rotulo="IMC"
          medida="imc"
          valor={`${f(bmi.value, 1)} kg/m²`}
          nota={
            minor
              ? "em menor de 18 anos, o IMC se lê por curva de crescimento"
              : bmi.category
                ? `${ROTULOS_DO_IMC[bmi.category] ?? bmi.category}${bmi.computed ? " (calculado)" : ""}`
                : undefined
          }
        />
        {!minor && (
          <>
            <LinhaDoLaudo
              rotulo="Peso de referência"
              valor={`${f(weight.referenceKg, 1)} kg`}
              nota={`Lemmens (IMC 22) · diferença de ${f(weight.differenceKg, 1)} kg · orientação: ${orientacao}`}
            />
            <LinhaDoLaudo
              rotulo="Outras referências de peso"
              valor={`${f(weight.devineKg, 1)} kg`}
              nota={`Devine · Robinson ${f(weight.robinsonKg, 1)} kg`}
            />
          </>
        )}
        {presente(atividade) && (
          <LinhaDoLaudo rotulo="Nível de atividade" valor={NIVEIS_DE_ATIVIDADE[atividade] ?? String(atividade)} />
        )}
      </section>

      <section className="secao-laudo">
        <h2>Gordura corporal</h2>
        {presente(bodyFat.percent) && (
          <LinhaDoLaudo
            rotulo="Gordura corporal"
            medida="gordura"
            valor={`${f(bodyFat.percent, 1)} %`}
            nota={bodyFat.category ? `classificação: ${CLASSES_DE_GORDURA[bodyFat.category] ?? bodyFat.category}` : undefined}
          />
        )}
        {presente(bodyFat.massKg) && <LinhaDoLaudo rotulo="Massa de gordura" valor={`${f(bodyFat.massKg, 1)} kg`} />}
        {presente(bodyFat.referencePercent) && (
          <LinhaDoLaudo
            rotulo="Referência para idade e sexo"
            valor={`${f(bodyFat.referencePercent, 1)} %`}
            nota={`${presente(bodyFat.referenceMassKg) ? `${f(bodyFat.referenceMassKg, 1)} kg · ` : ""}Jackson & Pollock`}
          />
        )}
        {presente(bodyFat.deurenbergPercent) && (
          <LinhaDoLaudo
            rotulo="Estimativa por IMC, idade e sexo"
            valor={`${f(bodyFat.deurenbergPercent, 1)} %`}
            nota="Deurenberg 1991, para comparar com a medida da balança"
          />
        )}
        {visceralFat && (
          <LinhaDoLaudo
            rotulo="Gordura visceral"
            medida="visceral"
            valor={f(visceralFat.rating, 0)}
            nota={`${visceralFat.excess ? "acima" : "dentro"} do saudável (até ${f(visceralFat.healthyMax, 0)})`}
          />
        )}
      </section>

      <section className="secao-laudo">
        <h2>Distribuição por segmento</h2>
        <table className="segmentos">
          <thead>
            <tr>
              <th>Segmento</th>
              <th>Gordura (%)</th>
              <th>Músculo (kg)</th>
              <th>Volume estimado (cm³)</th>
            </tr>
          </thead>
          <tbody>
            <LinhaDeSegmento rotulo="Braço esquerdo" gordura={segments.fat.armLeft} musculo={segments.muscle.armLeft} volume={volumes?.armLeft ?? null} />
            <LinhaDeSegmento rotulo="Braço direito" gordura={segments.fat.armRight} musculo={segments.muscle.armRight} volume={volumes?.armRight ?? null} />
            <LinhaDeSegmento rotulo="Perna esquerda" gordura={segments.fat.legLeft} musculo={segments.muscle.legLeft} volume={volumes?.legLeft ?? null} />
            <LinhaDeSegmento rotulo="Perna direita" gordura={segments.fat.legRight} musculo={segments.muscle.legRight} volume={volumes?.legRight ?? null} />
            <LinhaDeSegmento rotulo="Tronco" gordura={segments.fat.trunk} musculo={segments.muscle.trunk} volume={volumes?.trunk ?? null} />
            <LinhaDeSegmento rotulo="Média dos braços" gordura={segments.fat.armsMean} musculo={segments.muscle.armsMean} volume={null} discreta />
            <LinhaDeSegmento rotulo="Média das pernas" gordura={segments.fat.legsMean} musculo={segments.muscle.legsMean} volume={volumes?.legs ?? null} discreta />
            <LinhaDeSegmento rotulo="Corpo todo" gordura={segments.fat.total} musculo={segments.muscle.total} volume={null} discreta />
          </tbody>
        </table>
        <p className="rodape-tabela">
          O volume é estimado a partir da massa muscular e da gordura do segmento, com densidades de 1,06 g/mL para músculo e
          0,9196 g/mL para gordura. O osso não entra na conta.
        </p>
      </section>

      {ratios && (
        <section className="secao-laudo">
          <h2>Razões de distribuição de gordura</h2>
          <LinhaDeRazao rotulo="Pernas / tronco" medida="razao_pernas_tronco" v={ratios.legsToTrunk} comparacao="o tronco" />
          <LinhaDeRazao
            rotulo="Pernas / (tronco + braços)"
            v={ratios.legsToTrunkAndArms}
            comparacao="a média do tronco e dos braços"
          />
          <LinhaDeRazao rotulo="Pernas / braços" v={ratios.legsToArms} comparacao="os braços" />
          <LinhaDeReferencia rotulo="Tronco / pernas por volume" razao={volumes?.trunkToLegsVolume ?? null} />
          <LinhaDeReferencia rotulo="Tronco / pernas por massa de gordura" razao={volumes?.trunkToLegsFatMass ?? null} />
        </section>
      )}

      <section className="secao-laudo">
        <h2>Outros compartimentos</h2>
        {bone && (
          <LinhaDoLaudo
            rotulo="Massa óssea"
            valor={`${f(bone.value, 2)} kg`}
            nota={`referência para o peso e o sexo: ${f(bone.reference, 2)} kg`}
          />
        )}
        {bodyWater && (
          <LinhaDoLaudo
            rotulo="Água corporal"
            valor={`${f(bodyWater.value, 1)} %`}
            nota={`faixa de ${f(bodyWater.low, 0)} a ${f(bodyWater.high, 0)} % · ${SITUACOES_DA_AGUA[bodyWater.status] ?? bodyWater.status}`}
          />
        )}
        {metabolicAge && (
          <LinhaDoLaudo
            rotulo="Idade metabólica"
            valor={`${f(metabolicAge.years, 0)} anos`}
            nota={
              metabolicAge.shouldImprove
                ? `${f(metabolicAge.differenceYears, 0)} anos acima da idade real`
                : "igual ou abaixo da idade real"
            }
          />
        )}
        {presente(m.dailyEnergyKcal) && (
          <LinhaDoLaudo
            rotulo="Gasto energético diário"
            valor={`${f(m.dailyEnergyKcal, 0)} kcal/dia`}
            nota={
              weight.energy && weight.advice !== "maintain"
                ? `para ${orientacao} 0,5 kg por semana: ${f(weight.energy.halfKgPerWeek, 0)} kcal/dia; 1 kg por semana: ${f(weight.energy.oneKgPerWeek, 0)} kcal/dia`
                : undefined
            }
          />
        )}
        {fatIntake && (
          <LinhaDoLaudo
            rotulo="Ingestão de gordura sugerida"
            valor={`${f(fatIntake.kcalLow, 0)} a ${f(fatIntake.kcalHigh, 0)} kcal/dia`}
            nota={`${f(fatIntake.percentLow, 0)} a ${f(fatIntake.percentHigh, 0)} % do gasto · gordura saturada até ${f(fatIntake.saturatedLimitG, 1)} g/dia (10 %), idealmente ${f(fatIntake.saturatedTargetG, 1)} g/dia (7 %)`}
          />
        )}
      </section>

      <p className="nota-laudo">
        Valores de bioimpedância e volumes são estimativas, e não substituem a avaliação clínica. Exames comparados ao longo do
        tempo devem ser feitos no mesmo aparelho e nas mesmas condições.
      </p>
    </article>
  );
}
